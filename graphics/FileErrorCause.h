// The file error cause (CFileException::Cause) that a system error number stands for, so that
// the program reports failed reads and writes in its own words.
#pragma once

// errno (or kErrNotRegularFile, platform/RegularFile.h) -> CFileException cause; 0 and unknown
// numbers give genericError.
int FileErrorCause(int err);
