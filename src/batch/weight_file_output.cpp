#include "batch/weight_file_output.h"

#include "batch/host_file_dos_name.h"
#include "batch/output_beside.h"
#include "program/definition_file.h"
#include "program/file_selection.h"
#include "native/measures.h"
#include "native/weight_file_writer.h"
#include "pc/dos.h"
#include "pc/dos_directory.h"
#include "dos_names/dos_names.h"
#include "pc/machine.h"

namespace rlx::batch {
namespace {

// The host name the DOS would create for baseName + extension, when that is the source itself.
bool WouldReplaceTheSource(program::Program& program, const std::string& extension, const std::string& source) {
  pc::DosDirectory* directory = program.machine.dos().ListedDirectory();
  return directory != nullptr && dos_names::SameDosName(directory->CreationName(program.baseName + extension), source);
}

}  // namespace

void WriteClassicFiles(program::Program* pc, const std::string& sourceHostName, const native::Network& network,
                       const native_outputs::Options& options, std::string& output, std::vector<std::string>& warnings) {
  native::WeightFileOptions writing;
  writing.scale = options.scale;
  writing.source = sourceHostName;
  const native::WeightFile files = native::WriteWeightFile(
      network, writing, [](const native::Network& read) { return native::UnroundedRelevance(read); });
  warnings = files.warnings;
  const std::string extension(program::kWeightFileExtension);
  if (!options.write) {
    output = files.weights;
    if (files.definition) warnings.push_back("its names go into a definition file only with --write");
    return;
  }
  program::Program& program = *pc;
  if (WouldReplaceTheSource(program, extension, sourceHostName)) {
    throw std::runtime_error("--format=mtx --write would replace this weight file itself; copy it elsewhere first");
  }
  WriteThroughDos(program, files.weights, extension);
  if (files.definition) {
    WriteThroughDos(program, *files.definition, program::DefinitionFileName(program).substr(program.baseName.size()));
  } else if (HostFileOfDosName(program.machine.dos(), program::DefinitionFileName(program))) {
    warnings.push_back("the network has no names, and the definition file already beside it gives the written file its names");
  }
}

}  // namespace rlx::batch
