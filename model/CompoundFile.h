// Reading of compound files (the structured-storage format: a header, a sector allocation
// table, a directory of storages and streams, and a mini stream for small streams), enough to
// find the stored presentation of an embedded object. Every sector number, chain and size is
// checked against the bytes; a file that does not add up gives no stream.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <functional>
#include <string>

namespace compoundfile {

// Whether the bytes are a whole compound file: signature, byte order, version 3 with 512-byte
// or version 4 with 4096-byte sectors, mini sectors of 64 bytes, a byte count of whole sectors
// (at least three), a FAT able to describe them and the first FAT and directory sectors inside.
bool CheckHeader(const BYTE* data, std::size_t size);

// The bytes of the first stream (in directory order) whose UTF-16 name the test accepts; false
// when there is none or the file does not add up.
bool FindStream(const BYTE* data, std::size_t size,
                const std::function<bool(const std::u16string& name)>& accept, std::string& out);

} // namespace compoundfile
