// Whole files as bytes or text, for tests that write their inputs and read
// back what the program wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes bytes_of(std::string const& text)
{
    return Bytes(text.begin(), text.end());
}

// The file's bytes; empty when it cannot be read.
inline std::string read_text(std::string const& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            out.append(chunk, n);
        std::fclose(f);
    }
    return out;
}

inline Bytes read_bytes(std::string const& path)
{
    return bytes_of(read_text(path));
}

// Replaces the file with n bytes; the test fails when it cannot be written.
inline void write_file(std::string const& path, void const* data, size_t n)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // An empty write passes no buffer: fwrite's may not be null.
    bool const written = n == 0 || std::fwrite(data, 1, n, f) == n;
    bool const closed = std::fclose(f) == 0;
    EXPECT_TRUE(written && closed) << path;
}

inline void write_file(std::string const& path, std::string const& text)
{
    write_file(path, text.data(), text.size());
}

inline void write_file(std::string const& path, Bytes const& bytes)
{
    write_file(path, bytes.data(), bytes.size());
}
