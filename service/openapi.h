// GET /openapi.json: the service's routes as an OpenAPI 3.1 document, written
// from tables of the routes, the query parameters and the problems. The chart
// document's schema is referred to where the server serves it, /members.
#pragma once

#include <string>

namespace pv::service {

std::string OpenApiDocument();

}  // namespace pv::service
