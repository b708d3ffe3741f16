#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace objweave {
class Binder;
}

namespace aps {

class Spec;
class SpecReq;

// How a record reads its specs and spec requests: a list of one-member
// objects whose member names a class registered under "Spec" (requests:
// "Spec Request") in the process-wide registry. An absent or null key is an
// empty list. Errors carry the key and the element's position. The created
// records are not owned by the list: they live for the whole run and may be
// shared with other lists by plain pointer.
void bindSpecList(objweave::Binder* binder, std::string_view key, std::vector<Spec*>& specs);
void bindSpecReqList(objweave::Binder* binder, std::string_view key, std::vector<SpecReq*>& requests);

}  // namespace aps
