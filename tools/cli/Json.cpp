/*
 * Serialises a Json value tree to indented text. Set and Push build objects and arrays in place
 * and return the value so that calls chain. Dump recurses through DumpTo with a depth that sets
 * the indentation. The output ends with one newline.
 */
#include "tools/cli/Json.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace play {
namespace {

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        const auto unit = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (unit < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
            out += escaped;
        } else {
            out += c;  // UTF-8 passes through as it is
        }
    }
    out += '"';
}

void Indent(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

}  // namespace

Json& Json::Set(std::string key, Json value) {
    auto* object = std::get_if<Object>(&value_);
    if (object == nullptr) throw std::logic_error("Json::Set on a value that is no object");
    // Members are appended in call order; setting a key twice keeps and writes both.
    object->emplace_back(std::move(key), std::move(value));
    return *this;
}

Json& Json::Push(Json value) {
    auto* array = std::get_if<Array>(&value_);
    if (array == nullptr) throw std::logic_error("Json::Push on a value that is no array");
    array->push_back(std::move(value));
    return *this;
}

std::string Json::Dump() const {
    std::string out;
    DumpTo(out, 0);
    out += '\n';
    return out;
}

void Json::DumpTo(std::string& out, int depth) const {
    if (std::holds_alternative<std::nullptr_t>(value_)) {
        out += "null";
    } else if (const bool* flag = std::get_if<bool>(&value_)) {
        out += *flag ? "true" : "false";
    } else if (const double* number = std::get_if<double>(&value_)) {
        // JSON has no NaN or infinity, so those become null.
        if (!std::isfinite(*number)) {
            out += "null";
        } else {
            char text[32];
            // Six significant digits: 0.123456789 prints as 0.123457 and 1e-7 as 1e-07.
            std::snprintf(text, sizeof text, "%.6g", *number);
            out += text;
        }
    } else if (const int64_t* integer = std::get_if<int64_t>(&value_)) {
        out += std::to_string(*integer);
    } else if (const std::string* text = std::get_if<std::string>(&value_)) {
        AppendString(out, *text);
    } else if (const Array* array = std::get_if<Array>(&value_)) {
        out += '[';
        for (size_t i = 0; i < array->size(); ++i) {
            // A comma precedes every element but the first, then each element starts on its own
            // indented line.
            out += i == 0 ? "" : ",";
            Indent(out, depth + 1);
            (*array)[i].DumpTo(out, depth + 1);
        }
        // An empty array stays "[]" on one line; a filled one closes on a line at the parent's
        // depth.
        if (!array->empty()) Indent(out, depth);
        out += ']';
    } else if (const Object* object = std::get_if<Object>(&value_)) {
        out += '{';
        for (size_t i = 0; i < object->size(); ++i) {
            out += i == 0 ? "" : ",";
            Indent(out, depth + 1);
            AppendString(out, (*object)[i].first);
            out += ": ";
            (*object)[i].second.DumpTo(out, depth + 1);
        }
        if (!object->empty()) Indent(out, depth);
        out += '}';
    }
}

}  // namespace play
