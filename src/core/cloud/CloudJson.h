// JSON of the cloud exchanges: the styled request body, the bounded reply parse and member reads
// that refuse a wrong type instead of throwing.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

// The styled layout (one member a line, three spaces of indentation, members in key order, a
// line break at the end) with text members written as their raw bytes, never as \u escapes.
std::string CloudStyledJson(const Json::Value& value);

// Parses the text up to the first zero byte (or all `count` bytes). Comments are allowed, text
// after the value is not, and nesting deeper than 64 levels fails. Never throws.
bool CloudParseJson(const char* bytes, size_t count, Json::Value& value);

// Member reads: a missing or null member reads as 0 / ""; false when the member has another type
// (an integer out of the 32-bit range included).
bool CloudReadInt(const Json::Value& object, const char* key, int& out);
bool CloudReadText(const Json::Value& object, const char* key, std::string& out);

// True for a member that is the integer 0.
bool CloudIsIntegerZero(const Json::Value& value);
