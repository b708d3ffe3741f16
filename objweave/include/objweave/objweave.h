#pragma once

// Everything of the binding library: binders, class registers, whole-file
// decoding.

#include "objweave/Binder.h"
#include "objweave/JsonBind.h"
