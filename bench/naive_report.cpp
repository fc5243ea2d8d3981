// The yardstick for the whole interactive cycle: the plainest C++ program that reads a weight file
// (sizes from the "weights" line, 7-character columns), computes the relevance and writes the
// report file durably beside it (write, fsync, rename, fsync of the directory), as rlx's Disk File
// does. It checks nothing, shows nothing and reads no definition file.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string path = argv[1];
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int inputs = 0, hidden = 0, outputs = 0;
  while (std::getline(in, line)) {
    if (line.rfind("weights ", 0) == 0) {
      std::istringstream fields(line);
      std::string word, label, layers;
      fields >> word >> label >> layers >> inputs >> hidden >> outputs;
      break;
    }
  }
  auto column = [](const std::string& text, int k) {
    const size_t start = static_cast<size_t>(7 * (k - 1));
    return start < text.size() ? std::strtod(text.substr(start, 7).c_str(), nullptr) : 0.0;
  };
  std::vector<std::vector<double>> ih(static_cast<size_t>(hidden)), ho(static_cast<size_t>(outputs));
  for (int h = 0; h < hidden && std::getline(in, line); ++h) {
    for (int i = 1; i <= inputs; ++i) ih[static_cast<size_t>(h)].push_back(column(line, i));
  }
  std::getline(in, line);
  for (int o = 0; o < outputs && std::getline(in, line); ++o) {
    for (int h = 1; h <= hidden; ++h) ho[static_cast<size_t>(o)].push_back(column(line, h));
  }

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
      double sum = 0;
      for (int h = 0; h < hidden; ++h) {
        sum += std::fabs(ih[static_cast<size_t>(h)][static_cast<size_t>(i)]) *
               std::fabs(ho[static_cast<size_t>(o)][static_cast<size_t>(h)]);
      }
      std::snprintf(field, sizeof field, "%4.0f    ", std::floor(sum));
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
