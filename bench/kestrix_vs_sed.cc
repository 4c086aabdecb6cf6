// Times Kestrix against sed doing the same quoting on one generated resource file,
// in the same run, and reports Kestrix's peak memory against the input size.
//   kestrix_vs_sed [megabytes=100] [runs=3]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Result of one child process. A status of -1 means that it could not be started or did not exit
// normally.
struct Measure {
  double seconds = 0;
  long peakKilobytes = 0;
  int status = -1;
};

// Takes the arguments by value because the argv array needs writable character pointers; the
// strings must stay alive and unchanged until the spawn.
Measure Run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Measure measure;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument has to be a path to the program. An
  // error returns the default result with status -1.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return measure;
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this child alone; getrusage for children would give the largest peak
  // of all those waited for so far.
  wait4(pid, &status, 0, &usage);
  measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measure.peakKilobytes = usage.ru_maxrss;
  measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return measure;
}

// A resource file of realistic lines: identifiers, texts with apostrophes, accents and CJK.
std::size_t WriteInput(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n";
  const char* texts[] = {"Print the report's pages", "Vorschau \xC3\xBC" "ber alle Seiten",
                         "\xE6\x89\x93\xE5\x8D\xB0\xE9\xA2\x84\xE8\xA7\x88", "Export to PDF &amp; e-mail",
                         "Page %d of %d", "L'aper\xC3\xA7u avant impression"};
  std::size_t written = 0, n = 0;
  // Stops with the first line that reaches the target, so the body is less than one line too long.
  // The opening and closing lines are not counted in the returned size.
  while (written < bytes) {
    std::string line = "  <StrRes Name=\"res" + std::to_string(n) + "\" Text=\"" + texts[n % 6] + "\"/>\r\n";
    out << line;
    written += line.size();
    ++n;
  }
  out << "</Resources>\r\n";
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kestrix_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string input = (dir / "input.xml").string();
  std::size_t size = WriteInput(input, megabytes << 20);

  // Doubles each apostrophe, then puts one before the line and "'+" after it: it's becomes
  // 'it''s'+. The script sits in double quotes for the shell, so the escaped dollar sign reaches
  // sed as a plain end-of-line anchor.
  std::string sedCommand = "sed \"s/'/''/g; s/^/'/; s/\\$/'+/\" '" + input + "' > '" + (dir / "sed.out").string() + "'";
  // The huge starting time lets the first successful run replace it.
  Measure kestrix{1e9, 0, 0}, sed{1e9, 0, 0};
  for (int i = 0; i < runs; ++i) {
    // The two programs take turns within each round, so a slow spell of the machine is likely to
    // touch both.
    Measure k = Run({KESTRIX_PATH, input, (dir / "out.Pas").string()});
    Measure s = Run({"/bin/sh", "-c", sedCommand});
    // One failed run ends the bench, as a time from an incomplete run would distort the
    // comparison.
    if (k.status != 0 || s.status != 0) {
      std::fprintf(stderr, "a run failed: Kestrix %d, sed %d\n", k.status, s.status);
      return 1;
    }
    if (k.seconds < kestrix.seconds) kestrix = k;
    if (s.seconds < sed.seconds) sed = s;
    kestrix.peakKilobytes = std::max(kestrix.peakKilobytes, k.peakKilobytes);
  }
  // Mebibytes, the same unit as the shift that sized the input, so the memory ratio below compares
  // like with like.
  double inputMb = static_cast<double>(size) / (1 << 20);
  double peakMb = static_cast<double>(kestrix.peakKilobytes) / 1024;
  std::printf("input               %8.1f MB\n", inputMb);
  std::printf("Kestrix (best of %d) %8.3f s\n", runs, kestrix.seconds);
  std::printf("sed     (best of %d) %8.3f s\n", runs, sed.seconds);
  std::printf("Kestrix / sed       %8.2f  (goal: below 1)\n", kestrix.seconds / sed.seconds);
  std::printf("Kestrix peak memory %8.1f MB = %.2f x input  (goal: below 3)\n", peakMb, peakMb / inputMb);
  fs::remove_all(dir);
  return 0;
}
