// A real print spooler for tests: cupsd started in a folder of its own,
// listening on 127.0.0.1 only, with two queues ("first", the default, and
// "second") whose backend writes each job to a file of the folder.
//
//   folder/root/     cupsd.conf, cups-files.conf, printers.conf (lpadmin's)
//   folder/bin/      the server's programs: backend/tofile; daemon, filter -> the system's
//   folder/jobs/     QUEUE-JOBID, one file per job, written by the backend
//   folder/log/      error_log: shown when the server does not start
//
// While the object lives, the spooler's clients (lp, lpstat) of this process
// and its children talk to this server: CUPS_SERVER names it, CUPS_SERVERROOT
// and HOME keep the machine's and the user's client settings out, and LPDEST
// and PRINTER are unset. All of them are put back by the destructor.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumo::print_test {

class CupsServer {
 public:
  CupsServer();
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Whether the server runs with both queues; why not, when it does not.
  bool running() const { return why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }
  // The server's error log, to show when a job went wrong.
  std::string log() const;

  // Waits until the spooler has no job left to print, then returns the jobs
  // printed on the queue since the last call (in job order) and removes them.
  std::vector<std::string> take_jobs(const std::string& queue,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  bool start();
  bool add_queue(const std::string& name);
  void stop();

  std::filesystem::path folder_;
  pid_t server_ = -1;
  std::string why_not_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

}  // namespace lumo::print_test
