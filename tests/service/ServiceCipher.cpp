// Byte helpers of the local test service.
#include "ServiceCipher.h"

#include <openssl/evp.h>

#include <memory>

std::string ServiceEncipher(const std::string& text, const std::string& key, const std::string& iv) {
    // Only a 32-byte key and a 16-byte vector pass, the sizes AES-256-CBC takes; anything else
    // gives the same empty result as a failed cipher call.
    if (key.size() != 32 || iv.size() != 16)
        return std::string();
    std::string plain = text;
    // Spaces fill the text to whole 16-byte blocks: a 20-byte text gets (16 - 4) % 16 = 12 spaces
    // and becomes 32 bytes, while a 32-byte text gets (16 - 0) % 16 = 0.
    plain.append((16 - plain.size() % 16) % 16, ' '); // blanks keep the JSON text valid
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // One block more than the input is reserved; with padding off the update step writes exactly
    // plain.size() bytes and the final step writes none, so the resize below only drops the spare
    // block.
    std::string out(plain.size() + 16, '\0');
    int length = 0, tail = 0;
    // Padding is switched off because the text is already whole blocks; a failed context
    // allocation or any failing step returns "".
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data())) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &tail) != 1)
        return std::string();
    out.resize(static_cast<size_t>(length + tail));
    return out;
}

std::string ServiceFromHex(const std::string& hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // An odd number of digits can't form whole bytes and returns "", as does any non-hex digit
    // below.
    if (hex.size() % 2 != 0)
        return std::string();
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::string();
        // Upper- and lower-case digits count alike: "7f" and "7F" both give 7 * 16 + 15 = 127.
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::string ServiceToBase64(const std::string& bytes) {
    // Four characters for every started group of three bytes, plus one for the terminating NUL
    // that EVP_EncodeBlock writes: 5 bytes need 4 * ((5 + 2) / 3) + 1 = 9.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The returned count excludes the NUL, so the resize leaves just the base64 text; an empty
    // input gives "".
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}
