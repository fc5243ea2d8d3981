#pragma once
#include <string>
#include <string_view>

#include "native/network.h"

namespace rlx::native {

// What a network file holds, told from its content, never from its name.
enum class FileKind {
  NumpyArchive,  // begins with a zip entry, "PK\3\4" (unless its members tell another kind, below)
  NumpyArray,    // begins with "\x93NUMPY"
  WeightText,    // a line begins with the weights line's first field, "weights" and a blank
  Other,         // anything else: an ONNX model, if it parses as one
  // Files that hold no network rlx reads, told for what they are. A zip archive's kind is told by
  // its members (TorchScript, a PyTorch checkpoint, Keras), as the reader of archives lists them.
  Pickle,           // "\x80" and a protocol byte: a Python pickle, a joblib file
  TorchCheckpoint,  // torch.save: a zip with <folder>/data.pkl, or a pickle led by PyTorch's magic number
  TorchScript,      // a zip with <folder>/code/
  Hdf5,             // "\x89HDF\r\n\x1a\n" at byte 0, 512, 1024, 2048, ...
  KerasArchive,     // a zip with config.json
  Safetensors,      // an 8-byte header length, then the header's JSON object
  BinaryData,       // a picture, an archive or a program by its signature, or bytes that are no text
};

// What a file of a kind that holds no network rlx reads is, and what to do instead, as
// "not a network file rlx can read (...)" gives it; empty for the kinds rlx reads.
std::string_view WhatTheFileIs(FileKind kind);

// A file that holds no network rlx reads, told for what it is: what() is the text that goes in
// the parentheses of "not a network file rlx can read (...)".
class NotANetworkFile : public ReadFailure {
 public:
  using ReadFailure::ReadFailure;
  explicit NotANetworkFile(FileKind kind) : ReadFailure(std::string(WhatTheFileIs(kind))) {}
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

// Whether a file that no reader takes is binary data rather than text: more than 1% of its first
// 4 KiB are control bytes other than NUL, CR, LF, tab and Ctrl-Z (which weight text may hold).
bool IsBinaryData(std::string_view bytes);
// The same of a file's first 4 KiB; false for one that cannot be read.
bool FileIsBinaryData(const std::string& path);

}  // namespace rlx::native
