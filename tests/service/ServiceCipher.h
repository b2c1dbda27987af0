// Byte helpers of the local test service: the reply cipher (AES-256-CBC over whole blocks),
// hexadecimal and base64 texts.
#pragma once

#include <string>

// Pads the text with spaces to whole 16-byte blocks and enciphers it; "" when the key (32 bytes)
// or the vector (16 bytes) has the wrong length.
std::string ServiceEncipher(const std::string& text, const std::string& key, const std::string& iv);

// Bytes of a hexadecimal text; "" for a text that isn't one.
std::string ServiceFromHex(const std::string& hex);
std::string ServiceToBase64(const std::string& bytes);
