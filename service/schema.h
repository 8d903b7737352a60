// GET /members: a JSON Schema of the chart document made from the member table,
// so that editors can check documents: every member with its types, what may be
// put, called and got. Members the service refuses are left out.
#pragma once

#include <string>

namespace pv::service {

std::string MembersSchema();

}  // namespace pv::service
