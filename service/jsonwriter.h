// JSON written with RapidJSON's writer: one type for every file that writes JSON.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <string_view>

namespace pv::service {

class JsonWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    JsonWriter() : rapidjson::Writer<rapidjson::StringBuffer>(buffer_) {}
    void Text(std::string_view s) { String(s.data(), rapidjson::SizeType(s.size())); }
    void Field(std::string_view name, std::string_view value) {
        Text(name);
        Text(value);
    }
    std::string Result() const { return {buffer_.GetString(), buffer_.GetSize()}; }

private:
    rapidjson::StringBuffer buffer_;
};

}  // namespace pv::service
