/*
 * Builds the OpenAPI 3.1 description served at /openapi.json by walking constant tables of query
 * parameters, problem statuses, headers, content types, answers and operations and writing each
 * through one JsonWriter. OpenApiDocument writes info, then paths, then components; paths refer
 * into components by $ref, so every answer an operation lists must be Chart, an entry of kAnswers,
 * or a status of kProblems. The writer is driven as a stream: inside an object a Text call writes
 * the key for the value that follows, inside an array it writes an element, and every Start call
 * must be matched by its End for the result to be well formed.
 */
#include "service/openapi.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "automation/draw.h"
#include "platform/text/utf.h"
#include "service/jsonwriter.h"
#include "service/problem.h"

namespace pv::service {
namespace {

// Where the chart document's JSON Schema is served; resolved against this document's own URL.
constexpr std::string_view kDocumentSchema = "/members";

// One entry of components/parameters, keyed by Name and referred to by that name from each
// operation that takes the query.
struct QueryParameter {
    std::string_view Name;
    std::string_view Description;
    std::string_view Type;  // "": the chart document as JSON text
    std::string_view Pattern;
};

// This order is the order of the parameters both in components and in each operation's list; the
// names must differ, as they are keys of one object.
constexpr QueryParameter kQuery[] = {
    {"d", "The chart document: Base64url (RFC 4648, section 5) of its raw-deflate (RFC 1951) bytes. Either d or json.",
     "string", "^[A-Za-z0-9_-]*=*$"},
    {"json", "The chart document as URL-encoded JSON text. Either d or json.", "", ""},
    {"kid", "With signing keys (--signing-keys): the id of the key that signed the URL.", "string",
     "^[A-Za-z0-9._-]+$"},
    {"exp", "With signing keys: the time until which the URL is drawn, in Unix seconds.", "integer", ""},
    {"sig",
     "With signing keys, the URL's last parameter: unpadded Base64url of the HMAC-SHA256, under the key kid names, of "
     "the request target exactly as sent (path and query) up to and excluding \"&sig=\".",
     "string", "^[A-Za-z0-9_-]{43}$"},
};

// Each becomes a response named "Problem" and its status, as 422 gives "Problem422".
struct ProblemCase {
    int Status;
    std::string_view When;
    std::string_view Header;  // one the answer carries, or ""
};

// Every bare status in an operation's Responses needs an entry here, or its $ref names a response
// that is not written.
constexpr ProblemCase kProblems[] = {
    {400, "The request or its document is malformed, or a member failed: the detail is its own message, with the "
          "member and the index of its call or get.", ""},
    {401, "With signing keys, POST /chart without a bearer token the server admits.", "WWW-Authenticate"},
    {403, "With signing keys, GET /chart whose URL is not signed, has expired, names an unknown key or has a "
          "signature that does not match: the detail says which.", ""},
    {404, "Nothing is at the path.", ""},
    {405, "The path does not take the method.", "Allow"},
    {408, "The request's head and body did not arrive within --request-seconds; the connection is closed.", ""},
    {413, "The document (a body, or a d= once inflated) is larger than --max-body.", ""},
    {414, "The request target is longer than --max-url.", ""},
    {422, "The document costs more than a bound allows: more pixels than --max-pixels, more work than --max-work, "
          "more list gets than --max-gets, a larger answer than --max-answer-bytes or more memory than "
          "--max-request-memory; limit names the flag.", ""},
    {429, "Too many requests from this client.", "Retry-After"},
    {500, "The chart could not be drawn.", ""},
    {501, "The server does not implement what the request asks for.", ""},
    {503, "Every worker is busy and the queue is full, or the server is stopping.", "Retry-After"},
};

// The components/headers entries: every Header of kProblems, and ETag and Cache-Control, which
// ChartAnswer refers to, must be named here.
constexpr std::string_view kHeaderText[][2] = {
    {"WWW-Authenticate", "Bearer: the scheme the server admits."},
    {"Allow", "The methods the path takes."},
    {"Retry-After", "Seconds after which the request may succeed."},
    {"ETag", "The document's hash (with \"-gzip\" for the gzip coding): a picture is a pure function of it."},
    {"Cache-Control", "On GET: public, max-age=31536000, immutable."},
};

struct Content {
    std::string_view MediaType;
    std::string_view Description;
    std::string_view Type;  // of the schema, or "" for bytes
};

// Every media type the Chart response may carry; an empty Type writes a schema with a description
// alone, for raw bytes.
constexpr Content kChart[] = {
    {"image/png", "A get of PNG...", ""},
    {"image/gif", "A get of GIF...", ""},
    {"image/jpeg", "A get of JPG...", ""},
    {"image/bmp", "A get of BMP...", ""},
    {"image/svg+xml", "A get of SVG...", "string"},
    {"text/plain", "A text get (ImageMapText, AltText, DataTableHTML...), in UTF-8.", "string"},
    {"application/json", "Any other single result (a number, a boolean), or a list get's results as a JSON array, "
                         "pictures in Base64.", ""},
};

// A success answer of components/responses; MediaType "": no body.
struct Answer {
    std::string_view Name, Description, MediaType, Type;
};

// Written after Chart in components/responses; an entry with an empty MediaType is written with no
// content.
constexpr Answer kAnswers[] = {
    {"NotModified", "If-None-Match named the document's ETag: nothing is drawn.", "", ""},
    {"Members", "JSON Schema (2020-12) of the chart document: every member the service serves, explained.",
     "application/schema+json", "object"},
    {"OpenApi", "This description.", "application/json", "object"},
    {"Healthy", "The process runs: \"ok\".", "text/plain", "string"},
    {"Ready", "The server takes requests: \"ready\".", "text/plain", "string"},
    {"Draining", "The server is stopping (\"draining\"), or its workers and queue are nearly full "
                 "(\"saturated\"): a balancer sends elsewhere.", "text/plain", "string"},
    {"Metrics", "Prometheus text (version 0.0.4): requests by status, render times, queue, cache.", "text/plain",
     "string"},
};

// An operation for each of Methods. Responses: "status:Answer", or a bare status for its problem.
struct Operation {
    std::string_view Path, Methods, Id, Summary;
    bool Query, Body;
    std::string_view Responses;
};

// Entries of one Path must stand next to each other: Paths writes a path's key once, from its
// first entry, with the entries that directly follow it. Methods is a list split on spaces, and
// each method gives its own operation, with id method followed by Id, as "getChartByUrl" and
// "headChartByUrl".
constexpr Operation kOperations[] = {
    {"/chart", "get head", "ChartByUrl",
     "The chart of the document in the URL. With signing keys only a signed URL: kid, exp and, last, sig.", true,
     false, "200:Chart 304:NotModified 400 403 405 408 413 414 422 429 500 501 503"},
    {"/chart", "post", "ChartByBody",
     "The chart of the document in the body. With signing keys only with Authorization: Bearer <token>.", false, true,
     "200:Chart 400 401 405 408 413 414 422 429 500 501 503"},
    {"/members", "get head", "Members", "JSON Schema of the chart document.", false, false, "200:Members 405"},
    {"/openapi.json", "get head", "OpenApi", "This description.", false, false, "200:OpenApi 405"},
    {"/healthz", "get head", "Health", "Liveness.", false, false, "200:Healthy 405"},
    {"/readyz", "get head", "Readiness", "Readiness: 503 while the server drains or is saturated.", false, false,
     "200:Ready 503:Draining 405"},
    {"/metrics", "get head", "Metrics",
     "Prometheus metrics, served only on the metrics listener (--metrics-address, --metrics-port), never on the "
     "public port.", false, false, "200:Metrics 405"},
};

template <class Visit>
void ForEachWord(std::string_view list, Visit&& visit) {
    while (!list.empty()) {
        // find returns npos once no space is left, and the min turns that into the end, so the
        // last word is the rest of the list; the min below keeps remove_prefix from passing the
        // end.
        const std::size_t space = std::min(list.find(' '), list.size());
        visit(list.substr(0, space));
        list.remove_prefix(std::min(space + 1, list.size()));
    }
}

// Writes {"$ref": target} as the next value.
void Ref(JsonWriter& json, std::string_view target) {
    json.StartObject();
    json.Field("$ref", target);
    json.EndObject();
}

void Ref(JsonWriter& json, std::string_view section, std::string_view name) {
    // As ("responses", "Problem422") gives "#/components/responses/Problem422".
    Ref(json, "#/components/" + std::string(section) + "/" + std::string(name));
}

std::string ProblemName(int status) { return "Problem" + std::to_string(status); }

// Writes a "headers" object mapping each name to its entry of components/headers.
void Headers(JsonWriter& json, std::initializer_list<std::string_view> names) {
    json.Text("headers");
    json.StartObject();
    for (std::string_view name : names) {
        json.Text(name);
        Ref(json, "headers", name);
    }
    json.EndObject();
}

void Info(JsonWriter& json) {
    json.Text("info");
    json.StartObject();
    json.Field("title", "Plotvane chart service");
    json.Field("version", ToUtf8(kVersionText));
    json.Field("description",
               "Draws a chart from a chart document, the script written as data: puts (members by name), then "
               "\"calls\" in order, then \"get\". The document's schema is served at /members.");
    json.EndObject();
}

// "content" of the chart document as JSON.
void DocumentContent(JsonWriter& json) {
    // The document as application/json whose schema is schemas/Document; both the json query
    // parameter and the POST body use it.
    json.Text("content");
    json.StartObject();
    json.Text("application/json");
    json.StartObject();
    json.Text("schema");
    Ref(json, "schemas", "Document");
    json.EndObject();
    json.EndObject();
}

void Parameters(JsonWriter& json) {
    json.Text("parameters");
    json.StartObject();
    for (const QueryParameter& p : kQuery) {
        json.Text(p.Name);
        json.StartObject();
        json.Field("name", p.Name);
        json.Field("in", "query");
        json.Field("description", p.Description);
        // A parameter with no Type carries content, the document as JSON, in place of a schema,
        // since OpenAPI gives a parameter one or the other.
        if (p.Type.empty()) {
            DocumentContent(json);
        } else {
            json.Text("schema");
            json.StartObject();
            json.Field("type", p.Type);
            if (!p.Pattern.empty()) json.Field("pattern", p.Pattern);
            // exp, the one integer here, also gets a minimum of 0, as Unix seconds are not
            // negative.
            if (p.Type == "integer") {
                json.Text("minimum");
                json.Int(0);
            }
            json.EndObject();
        }
        json.EndObject();
    }
    json.EndObject();
}

// The Problem schema: the fields of ProblemJson (problem.cpp).
void ProblemSchema(JsonWriter& json) {
    constexpr std::string_view fields[][3] = {
        {"type", "string", "about:blank: the status says what kind of problem it is."},
        {"title", "string", "The status's reason phrase."},
        {"status", "integer", "The HTTP status."},
        {"detail", "string", "What is wrong: a member's own message, or what is wrong with the request."},
        {"member", "string", "The member concerned, when there is one."},
        {"call", "integer", "The index of the entry of \"calls\" concerned."},
        {"get", "integer", "The index of the entry of a list \"get\" concerned."},
        {"limit", "string", "The server's flag whose bound the request passed (max-work, max-pixels, max-gets, "
                            "max-answer-bytes, max-request-memory)."},
    };
    json.Text("Problem");
    json.StartObject();
    json.Field("type", "object");
    json.Field("description", "Problem details (RFC 9457).");
    json.Text("properties");
    json.StartObject();
    for (const auto& [name, type, description] : fields) {
        json.Text(name);
        json.StartObject();
        json.Field("type", type);
        json.Field("description", description);
        json.EndObject();
    }
    json.EndObject();
    json.Text("required");
    json.StartArray();
    // Only these four are required; member, call, get and limit appear when they apply.
    for (std::string_view name : {"type", "title", "status", "detail"}) json.Text(name);
    json.EndArray();
    json.EndObject();
}

void Schemas(JsonWriter& json) {
    json.Text("schemas");
    json.StartObject();
    // Document is only a $ref to /members, a relative reference resolved against the URL this
    // description was fetched from.
    json.Text("Document");
    Ref(json, kDocumentSchema);
    ProblemSchema(json);
    json.EndObject();
}

// One media-type entry; its schema gets a type only when type is not empty.
void ContentOf(JsonWriter& json, std::string_view mediaType, std::string_view description, std::string_view type) {
    json.Text(mediaType);
    json.StartObject();
    json.Text("schema");
    json.StartObject();
    if (!type.empty()) json.Field("type", type);
    json.Field("description", description);
    json.EndObject();
    json.EndObject();
}

void ChartAnswer(JsonWriter& json) {
    json.Text("Chart");
    json.StartObject();
    json.Field("description", "The result of the document's get, in its own type; gzip for text when asked.");
    Headers(json, {"ETag", "Cache-Control"});
    json.Text("content");
    json.StartObject();
    // The Chart response lists every kChart type, since which one an answer carries depends on the
    // document's get.
    for (const Content& c : kChart) ContentOf(json, c.MediaType, c.Description, c.Type);
    json.EndObject();
    json.EndObject();
}

void ProblemAnswer(JsonWriter& json, const ProblemCase& p) {
    json.Text(ProblemName(p.Status));
    json.StartObject();
    // Joins the status's reason phrase to When, as for 405 the reason phrase, a colon and "The
    // path does not take the method."; a non-empty Header adds a headers entry.
    json.Field("description", std::string(StatusTitle(p.Status)) + ": " + std::string(p.When));
    if (!p.Header.empty()) Headers(json, {p.Header});
    json.Text("content");
    json.StartObject();
    json.Text("application/problem+json");
    json.StartObject();
    json.Text("schema");
    Ref(json, "schemas", "Problem");
    json.EndObject();
    json.EndObject();
    json.EndObject();
}

void Responses(JsonWriter& json) {
    json.Text("responses");
    // Chart, then kAnswers, then one ProblemNNN per kProblems entry, all keys of one object, so no
    // two names may be equal.
    json.StartObject();
    ChartAnswer(json);
    for (const Answer& a : kAnswers) {
        json.Text(a.Name);
        json.StartObject();
        json.Field("description", a.Description);
        if (!a.MediaType.empty()) {
            json.Text("content");
            json.StartObject();
            // The answer's Description is written twice: for the response and again for its
            // schema.
            ContentOf(json, a.MediaType, a.Description, a.Type);
            json.EndObject();
        }
        json.EndObject();
    }
    for (const ProblemCase& p : kProblems) ProblemAnswer(json, p);
    json.EndObject();
}

void HeaderObjects(JsonWriter& json) {
    json.Text("headers");
    json.StartObject();
    for (const auto& [name, description] : kHeaderText) {
        json.Text(name);
        json.StartObject();
        json.Field("description", description);
        json.Text("schema");
        json.StartObject();
        json.Field("type", "string");
        json.EndObject();
        json.EndObject();
    }
    json.EndObject();
}

void Components(JsonWriter& json) {
    json.Text("components");
    json.StartObject();
    // The sections of components, each a key the $refs of paths resolve into.
    Schemas(json);
    Parameters(json);
    Responses(json);
    HeaderObjects(json);
    json.Text("securitySchemes");
    json.StartObject();
    json.Text("bearerToken");
    json.StartObject();
    json.Field("type", "http");
    json.Field("scheme", "bearer");
    json.Field("description", "With signing keys, a token of the server's --tokens file.");
    json.EndObject();
    json.EndObject();
    json.EndObject();
}

void OperationObject(JsonWriter& json, const Operation& o, std::string_view method) {
    json.Text(method);
    json.StartObject();
    // As "get" and "ChartByUrl" give "getChartByUrl", distinct for each method of an entry.
    json.Field("operationId", std::string(method) + std::string(o.Id));
    json.Field("summary", o.Summary);
    if (o.Query) {
        json.Text("parameters");
        json.StartArray();
        for (const QueryParameter& p : kQuery) Ref(json, "parameters", p.Name);
        json.EndArray();
    }
    if (o.Body) {
        json.Text("requestBody");
        json.StartObject();
        json.Text("required");
        json.Bool(true);
        DocumentContent(json);
        json.EndObject();
        // Open without signing keys, a token with them.
        json.Text("security");
        // The empty object is the alternative that asks for nothing; the second asks for the
        // bearerToken scheme, with an empty list of scopes.
        json.StartArray();
        json.StartObject();
        json.EndObject();
        json.StartObject();
        json.Text("bearerToken");
        json.StartArray();
        json.EndArray();
        json.EndObject();
        json.EndArray();
    }
    json.Text("responses");
    json.StartObject();
    ForEachWord(o.Responses, [&](std::string_view item) {
        // "200:Chart" gives key "200" and a ref to responses/Chart; "404" has no colon, so substr
        // up to npos keeps the whole word as key and std::stoi turns it into 404 for Problem404; a
        // bare word that is not a number makes stoi throw.
        const std::size_t colon = item.find(':');
        json.Text(item.substr(0, colon));
        Ref(json, "responses", colon == std::string_view::npos ? ProblemName(std::stoi(std::string(item)))
                                                               : std::string(item.substr(colon + 1)));
    });
    json.EndObject();
    json.EndObject();
}

void Paths(JsonWriter& json) {
    json.Text("paths");
    json.StartObject();
    for (const Operation* o = std::begin(kOperations); o != std::end(kOperations); ++o) {
        if (o != std::begin(kOperations) && o[-1].Path == o->Path) continue;  // written with the first of its path
        json.Text(o->Path);
        json.StartObject();
        // Gathers the entries after o with the same Path, as the two /chart entries put get, head
        // and post under one key.
        for (const Operation* same = o; same != std::end(kOperations) && same->Path == o->Path; ++same)
            ForEachWord(same->Methods, [&](std::string_view method) { OperationObject(json, *same, method); });
        json.EndObject();
    }
    json.EndObject();
}

}  // namespace

std::string OpenApiDocument() {
    JsonWriter json;
    json.StartObject();
    json.Field("openapi", "3.1.0");
    Info(json);
    Paths(json);
    Components(json);
    json.EndObject();
    // The whole description as one JSON string.
    return json.Result();
}

}  // namespace pv::service
