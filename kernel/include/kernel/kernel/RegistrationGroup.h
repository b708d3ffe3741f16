#pragma once

#include <string>

#include <json/value.h>

#include "kernel/kernel/RegistersManager.h"
#include "objweave/Binder.h"

namespace aps {

// The load-time registration groups of the libraries and plug-ins. A group
// is the constructor of one global registrar object (or one static
// initialiser); it fills the class register of one register key and
// announces its start and end on standard output, so a run's console shows
// which classes were available before "conf.json" is read. Only within one
// source file is the order of static initialisation fixed, so a library
// defines its registrar objects together in one file.

// "开始执行注册类:<group>" / "结束执行注册类:<group>", each flushed at once so
// the lines survive a crash in the registration that follows.
void printGroupStart(const char* group);
void printGroupEnd(const char* group);

// Registers T under `name` in the register of `key` (made when the key has
// none yet) with a null default: a class's defaults come from its
// constructor and its binding. A name already present keeps its first class
// (objweave prints its duplicate message).
template <class T>
void registerClass(const std::string& key, const std::string& name) {
  RegistersManager::getOrCreateRegister(key).regClassWithFactory(name, new objweave::ObjFactoryT<T>(Json::Value()));
}

}  // namespace aps
