// Times Kestrix against sed doing the same quoting on a generated resource file, in
// the same run, at a tenth of the size and at the size, and reports Kestrix's peak
// memory at both, so that memory growing with the input shows; and the same for a
// file that is one long line.
//   kestrix_vs_sed [megabytes=100] [runs=5]     (runs: at least 3)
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
  double inputMb = 0, kestrixSeconds = 0, sedSeconds = 0, ratio = 0, peakMb = 0;
};

// Kestrix and sed in turn on one file, `runs` pairs after a warm-up pair; medians,
// and the ratio as the median of the pairs' ratios so that a drift of the machine's
// speed cancels out.
bool MeasureSize(const std::filesystem::path& dir, std::size_t megabytes, int runs, Figures& figures) {
  std::string input = (dir / ("input" + std::to_string(megabytes) + ".xml")).string();
  std::size_t size = WriteInput(input, megabytes << 20);
  std::string sedCommand = "sed \"s/'/''/g; s/^/'/; s/\\$/'+/\" '" + input + "' > '" + (dir / "sed.out").string() + "'";
  std::vector<double> kestrix, sed, ratios;
  long peakKilobytes = 0;
  for (int i = 0; i <= runs; ++i) {
    Measure k = Run({KESTRIX_PATH, input, (dir / "out.Pas").string()});
    Measure s = Run({"/bin/sh", "-c", sedCommand});
    if (k.status != 0 || s.status != 0) {
      std::fprintf(stderr, "a run failed: Kestrix %d, sed %d\n", k.status, s.status);
      return false;
    }
    peakKilobytes = std::max(peakKilobytes, k.peakKilobytes);
    if (i == 0) continue;  // the warm-up brings both programs and the file into the caches
    kestrix.push_back(k.seconds);
    sed.push_back(s.seconds);
    ratios.push_back(k.seconds / s.seconds);
  }
  std::filesystem::remove(input);
  figures = {static_cast<double>(size) / (1 << 20), Median(kestrix), Median(sed), Median(ratios),
             static_cast<double>(peakKilobytes) / 1024};
  return true;
}

}  // namespace

// Kestrix's peak memory on a file that is one line of `megabytes` (no line break
// before its end), which is read twice rather than held.
double OneLinePeakMb(const std::filesystem::path& dir, std::size_t megabytes) {
  std::string input = (dir / "one_line.xml").string();
  {
    std::ofstream out(input, std::ios::binary);
    std::string block;
    for (int i = 0; i < 1024; ++i) block += "<StrRes Text=\"it's \xC3\xA4\xE6\x89\x93\"/>";
    for (std::size_t written = 0; written < (megabytes << 20); written += block.size()) out << block;
  }
  Measure k = Run({KESTRIX_PATH, input, (dir / "out.Pas").string()});
  std::filesystem::remove(input);
  return k.status == 0 ? static_cast<double>(k.peakKilobytes) / 1024 : -1;
}

int main(int argc, char** argv) {
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  int runs = std::max(3, argc > 2 ? std::atoi(argv[2]) : 5);
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kestrix_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Two sizes, so that memory that grows with the input shows.
  Figures small, large;
  bool ok = MeasureSize(dir, std::max<std::size_t>(1, megabytes / 10), runs, small) && MeasureSize(dir, megabytes, runs, large);
  const double oneLineSmall = ok ? OneLinePeakMb(dir, std::max<std::size_t>(1, megabytes / 10)) : 0;
  const double oneLineLarge = ok ? OneLinePeakMb(dir, megabytes) : 0;
  fs::remove_all(dir);
  if (!ok) return 1;
  std::printf("medians of %d runs; the ratio is the median of the runs' Kestrix / sed\n", runs);
  std::printf("%10s %12s %12s %14s %16s\n", "input MB", "Kestrix s", "sed s", "Kestrix / sed", "Kestrix peak MB");
  for (const Figures& f : {small, large}) {
    std::printf("%10.1f %12.3f %12.3f %14.2f %16.1f\n", f.inputMb, f.kestrixSeconds, f.sedSeconds, f.ratio, f.peakMb);
  }
  std::printf("goal: Kestrix / sed at most 0.70 at the larger size: %s\n", large.ratio <= 0.70 ? "met" : "NOT met");
  std::printf("peak memory from %.0f MB to %.0f MB of input: x%.2f (%s)\n", small.inputMb, large.inputMb,
              large.peakMb / small.peakMb,
              large.peakMb <= small.peakMb * 1.25 + 1 ? "independent of the size" : "GROWS with the input");
  std::printf("a file of one line of %.0f MB and of %.0f MB: peak %.1f MB and %.1f MB (%s)\n", small.inputMb,
              large.inputMb, oneLineSmall, oneLineLarge,
              oneLineLarge <= oneLineSmall * 1.25 + 1 ? "independent of the size" : "GROWS with the input");
  return 0;
}
