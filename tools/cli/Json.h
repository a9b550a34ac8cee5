// A JSON value for the tool's --json reports: null, booleans, numbers,
// strings, arrays and objects whose keys keep the order they were set in.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace play {

class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() = default;  // null
    Json(bool value) : value_(value) {}
    Json(double value) : value_(value) {}
    Json(int value) : value_(int64_t{value}) {}
    Json(int64_t value) : value_(value) {}
    Json(uint64_t value) : value_(static_cast<int64_t>(value)) {}
    Json(uint32_t value) : value_(int64_t{value}) {}
    Json(uint16_t value) : value_(int64_t{value}) {}
    Json(std::string value) : value_(std::move(value)) {}
    Json(const char* value) : value_(std::string(value)) {}
    Json(Array value) : value_(std::move(value)) {}
    Json(Object value) : value_(std::move(value)) {}

    static Json MakeObject() { return Json(Object{}); }
    static Json MakeArray() { return Json(Array{}); }

    // Adds a member to an object, or an element to an array.
    Json& Set(std::string key, Json value);
    Json& Push(Json value);

    // The value as JSON text, indented by two spaces a level.
    std::string Dump() const;

private:
    void DumpTo(std::string& out, int depth) const;

    std::variant<std::nullptr_t, bool, double, int64_t, std::string, Array, Object> value_ = nullptr;
};

}  // namespace play
