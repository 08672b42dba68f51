#include "tests/print/cups_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lumo::print_test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemPrograms = "/usr/lib/cups";

// Writes each job whole to the folder named by the device URI, as
// QUEUE-JOBID. Called without arguments, it lists itself as backends do.
constexpr std::string_view kBackend =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'file tofile \"Unknown\" \"Job to a file\"'; exit 0; fi\n"
    "out=\"${DEVICE_URI#tofile:}/${PRINTER}-$1\"\n"
    "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi || exit 1\n"
    "mv \"$out.part\" \"$out\"\n";

void write_text(const fs::path& path, std::string_view text, fs::perms mode) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  fs::permissions(path, mode);
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program (no shell) and waits; its standard output comes back in
// `output` when asked for. True when it exits with status 0.
bool run(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::array<int, 2> out{-1, -1};
  if (pipe2(out.data(), O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  std::array<char, 512> buf{};
  for (ssize_t n; (n = read(out[0], buf.data(), buf.size())) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (output) *output = text;
  return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A port of 127.0.0.1 that nothing listens on now.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

bool accepts_connections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

CupsServer::CupsServer() {
  std::string pattern = (fs::temp_directory_path() / "lumo-cups-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // The backend may run as the spooler's own user, which must reach its
  // folders; nothing else of the machine is in them.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  if (!start()) stop();
}

CupsServer::~CupsServer() {
  stop();
  for (const auto& [name, value] : saved_env_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

bool CupsServer::start() {
  if (access(kCupsd, X_OK) != 0 || access(kSystemPrograms, F_OK) != 0) {
    why_not_ = std::string("cupsd is not installed (") + kCupsd + "); scripts/install-deps.sh installs it";
    return false;
  }
  const int port = free_port();
  if (port == 0) {
    why_not_ = "no free port on 127.0.0.1";
    return false;
  }
  for (const char* dir : {"root", "bin/backend", "jobs", "log", "spool", "tmp", "cache", "state"})
    fs::create_directories(folder_ / dir);
  fs::permissions(folder_ / "jobs", fs::perms::all);  // the backend's user writes here
  fs::permissions(folder_ / "bin", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The system's helpers and filters; the backend is this folder's own.
  for (const char* dir : {"daemon", "filter"})
    fs::create_directory_symlink(fs::path(kSystemPrograms) / dir, folder_ / "bin" / dir);
  write_text(folder_ / "bin/backend/tofile", kBackend,
             fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                 fs::perms::others_exec);
  const std::string f = folder_.string();
  write_text(folder_ / "root/cupsd.conf",
             "Listen 127.0.0.1:" + std::to_string(port) +
                 "\nBrowsing Off\nWebInterface No\nDefaultAuthType None\nLogLevel info\n"
                 "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
             fs::perms::owner_read | fs::perms::owner_write);
  write_text(folder_ / "root/cups-files.conf",
             "FileDevice Yes\nServerRoot " + f + "/root\nServerBin " + f + "/bin\nRequestRoot " + f +
                 "/spool\nTempDir " + f + "/tmp\nCacheDir " + f + "/cache\nStateDir " + f + "/state\nErrorLog " + f +
                 "/log/error_log\nAccessLog " + f + "/log/access_log\nPageLog " + f + "/log/page_log\nPrintcap " + f +
                 "/state/printcap\n",
             fs::perms::owner_read | fs::perms::owner_write);

  const std::pair<const char*, std::optional<std::string>> env[] = {
      {"CUPS_SERVER", "127.0.0.1:" + std::to_string(port)},
      {"CUPS_SERVERROOT", f + "/root"},
      {"HOME", f + "/tmp"},
      {"LPDEST", std::nullopt},
      {"PRINTER", std::nullopt},
  };
  for (const auto& [name, value] : env) {
    const char* old = getenv(name);
    saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  server_ = fork();
  if (server_ == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    const std::string conf = f + "/root/cupsd.conf";
    const std::string files = f + "/root/cups-files.conf";
    execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  bool up = false;
  for (int i = 0; i < 100 && server_ > 0 && !up; ++i) {
    int status = 0;
    if (waitpid(server_, &status, WNOHANG) == server_) {
      server_ = -1;
      break;
    }
    up = accepts_connections(port);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!up) {
    why_not_ = "cupsd did not start; its log says:\n" + log();
    return false;
  }
  if (!add_queue("first") || !add_queue("second") || !run({"lpadmin", "-d", "first"})) {
    why_not_ = "lpadmin could not set up the queues; the server's log says:\n" + log();
    return false;
  }
  return true;
}

bool CupsServer::add_queue(const std::string& name) {
  return run({"lpadmin", "-p", name, "-v", "tofile:" + (folder_ / "jobs").string(), "-E"});
}

std::string CupsServer::log() const { return read_text(folder_ / "log/error_log"); }

void CupsServer::stop() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  int status = 0;
  while (waitpid(server_, &status, 0) < 0 && errno == EINTR) {
  }
  server_ = -1;
}

std::vector<std::string> CupsServer::take_jobs(const std::string& queue, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string pending;
  while (std::chrono::steady_clock::now() < deadline) {
    if (run({"lpstat", "-o"}, &pending) && pending.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::vector<std::pair<int, fs::path>> found;
  const std::string prefix = queue + "-";
  for (const auto& entry : fs::directory_iterator(folder_ / "jobs")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.find('.') == std::string::npos)
      found.emplace_back(std::stoi(name.substr(prefix.size())), entry.path());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> jobs;
  for (const auto& [id, path] : found) {
    jobs.push_back(read_text(path));
    fs::remove(path);
  }
  return jobs;
}

}  // namespace lumo::print_test
