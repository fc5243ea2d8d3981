#pragma once
#include <string>
#include <string_view>

namespace rlx::network {

// What a network file holds, told from its content, never from its name.
enum class FileKind {
  NumpyArchive,  // begins with a zip entry: "PK\3\4"
  NumpyArray,    // begins with "\x93NUMPY"
  WeightText,    // a line begins with the weights line's first field, "weights" and a blank
  Other,         // anything else: an ONNX model, if it parses as one
};

// What is not a regular file (a FIFO, a device, a name that is not there) is taken as weight
// text: a FIFO's bytes cannot be looked at twice, and the reader of weight text names what is
// wrong with the others. Throws ReadFailure with the system's reason when a regular file cannot
// be read.
FileKind KindOfFile(const std::string& path);

// KindOfFile, looked at once per process for the same file: a batch asks it of each file before
// the run (to choose the measure) and again as it reads the file, and telling weight text from
// a model can take reading the whole file. Known by the file, whatever path names it; a file
// whose device, inode, size, modification or change time differs is looked at anew.
FileKind RememberedKindOfFile(const std::string& path);

// The kind of a file whose bytes these are, all of them.
FileKind KindOfBytes(std::string_view bytes);

}  // namespace rlx::network
