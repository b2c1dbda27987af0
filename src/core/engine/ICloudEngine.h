// What the cloud client needs of the analysis engine: the reply cipher of the analysis
// definitions and the loading of those definitions. The engine implements it; the cloud client
// reaches the registered engine through CloudGetEngine.
#pragma once

#include <json/value.h>

#include <cstddef>

class ICloudEngine {
public:
    virtual ~ICloudEngine() = default;
    // Deciphers a received reply in place; the byte count stays the same. Null does nothing.
    virtual void DecipherBuffer(unsigned char* buffer, size_t count) = 0;
    // Loads the parsed reply of the definitions request; 0 when taken, -1 when refused.
    virtual int LoadServerDefinitions(Json::Value reply) = 0;
};
