#pragma once
// A private FTP server for tests (pyftpdlib under Debian's own interpreter, tests/ftp/ftp_server.py):
// one user whose home is a given folder, listening on 127.0.0.1 at a free port, stopped when the object
// goes away.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace jidelna::testing_ftp {

class FtpServer {
 public:
  // With peersFile, the server appends the address of every client that connects to it.
  FtpServer(const std::filesystem::path& home, const std::string& user, const std::string& password,
            const std::filesystem::path& peersFile = {}) {
    const std::string script = std::string(JIDELNA_SOURCE_DIR) + "/tests/ftp/ftp_server.py";
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test program
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      if (peersFile.empty())
        ::execl("/usr/bin/python3", "python3", script.c_str(), home.c_str(), user.c_str(), password.c_str(),
                static_cast<char*>(nullptr));
      else
        ::execl("/usr/bin/python3", "python3", script.c_str(), home.c_str(), user.c_str(), password.c_str(),
                peersFile.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    port_ = ReadPort(out[0]);
    ::close(out[0]);
    if (port_ <= 0) {
      Stop();
      throw std::runtime_error("the FTP server did not start (is python3-pyftpdlib installed?)");
    }
  }
  ~FtpServer() { Stop(); }
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  int Port() const { return port_; }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  // The first line the server prints, waiting at most five seconds.
  static int ReadPort(int fd) {
    std::string line;
    char c;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && ::read(fd, &c, 1) == 1) {
      if (c == '\n') return std::stoi(line);
      line += c;
    }
    return -1;
  }

  pid_t pid_ = 0;
  int port_ = -1;
};

// A port on 127.0.0.1 where nothing listens (taken from the system and released at once).
inline int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

}  // namespace jidelna::testing_ftp
