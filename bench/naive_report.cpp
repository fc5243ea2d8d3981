// The yardstick for the whole interactive cycle: the plainest C++ program that reads a weight file
// (sizes from the "weights" line, 7-character columns), computes the relevance and writes the
// report file durably beside it (write, fsync, rename, fsync of the directory), as rlx's Disk File
// does. It checks nothing, shows nothing and reads no definition file.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "naive_weights.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string path = argv[1];
  const NaiveWeights w = ReadNaiveWeights(path);
  const int inputs = w.inputs, outputs = w.outputs;

  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string base = file.substr(0, file.rfind('.'));
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m-%d-%Y @ %H:%M:%S", std::localtime(&now));
  std::string report = "   NETHERLOOM VARIABLE EVALUATOR\r\n   " + base + ": " + stamp + "\r\n \r\n          ";
  char field[32];
  for (int o = 1; o <= outputs; ++o) {
    std::snprintf(field, sizeof field, "OUT#%-4d", o);
    report += field;
  }
  report += "\r\n";
  for (int i = 0; i < inputs; ++i) {
    std::snprintf(field, sizeof field, "Input:%d ", i + 1);
    report += field;
    report += "  ";
    for (int o = 0; o < outputs; ++o) {
      std::snprintf(field, sizeof field, "%4.0f    ", std::floor(w.Relevance(i, o)));
      report += field;
    }
    report += "\r\n";
  }

  const std::string temporary = directory + "/." + base + ".tmp";
  const std::string target = directory + "/" + base + ".RLX";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  if (write(fd, report.data(), report.size()) != static_cast<ssize_t>(report.size()) || fsync(fd) != 0) return 1;
  close(fd);
  if (rename(temporary.c_str(), target.c_str()) != 0) return 1;
  const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) return 1;
  close(dir);
  return 0;
}
