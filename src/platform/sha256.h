// SHA-256 (FIPS 180-4), for the digests a recording writes and checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    Sha256();
    void add(const uint8_t* data, size_t size);
    // The digest in lower-case hex; the object is then spent.
    std::string hex();

private:
    void block(const uint8_t* p);
    uint32_t h_[8];
    uint8_t buffer_[64];
    size_t used_ = 0;
    uint64_t length_ = 0;  // bytes added
};
