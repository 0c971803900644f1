#pragma once
// Writes PK2 archives for tests.

#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/archives/pk2.hpp"

namespace kelbo::support {

struct Pk2FileSpec {
    std::string name;  // stored only as its hash
    formats::Bytes data;
};

// An archive holding the files in the given order, their data packed one
// after another behind the directory.
formats::Bytes write_pk2(const std::vector<Pk2FileSpec>& files);

// An archive with exactly these directory entries followed by `data`, for
// archives whose entries overlap, leave gaps or point past the end.
formats::Bytes write_pk2_raw(const std::vector<formats::Pk2Entry>& entries, formats::ByteView data);

}  // namespace kelbo::support
