// Stand-in for the companion terminal program, run by the tests as a program of its own. Like the real one
// it shares nothing with the office program but the terminal directory: it takes and removes Request.cfg,
// carries out the request lines on the terminals' records and answers with Output.txt (for reads) and then
// tavmos.sta, each written complete under another name and renamed.
//
//   fake_terminal --dir DIR [switches]
//
// It runs on the test's clock, not on the wall clock: the test tells it on standard input how much time
// passes ("tick MS", one line each; MS may be 0), and it answers "done" on standard output once it has done
// everything that falls into that time: taking a request that waits in Request.cfg, and writing an answer
// that is due. So how fast the machine is never decides whether an answer comes in time. It writes "ready"
// once it takes requests, and ends on "stop" or at the end of its input (the test program is gone).
//
// Files it keeps in DIR:
//   fake_terminal.dat      the terminals' state and records, one 70-character record per card; kept
//                          between runs
//   fake_terminal.journal  every request it took: "#request <n>", then its lines as they came
//   fake_terminal.ctl      read at every tick: the switches below without "--", one per line
//
// Switches (also in the control file):
//   --delay MS                answer MS milliseconds (of the test's clock) after taking the request
//   --no-answer               take requests and carry them out, but write no answer
//   --leave-request           never take Request.cfg
//   --count-delta N           add N to both counts of the status line
//   --status TEXT             write TEXT as the status line instead of the counts
//   --truncate N              cut the first record of every read's output to N characters
//   --trim-names              drop the trailing blanks of every record of a read's output (short names)
//   --utf8                    write Output.txt as UTF-8 text, with its byte order mark
//   --output-folder           make Output.txt a folder instead of writing it (a read still answers)
//   --output-link TARGET      make Output.txt a symbolic link to TARGET instead (a read still answers)
//   --output-pipe             make Output.txt a named pipe instead (a read still answers)
//   --extra-line TEXT         add TEXT as a further output line of every read (counted)
//   --unknown-card CARD       add a record of CARD, which no diner holds, to every read (counted)
//   --activity CARD:POS:CODE  diners at the terminals: the meal-1 code at POS (1-14) of CARD becomes CODE
//                             before the next request is carried out
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path dir;
  long delayMs = 0;
  bool noAnswer = false;
  bool leaveRequest = false;
  long countDelta = 0;
  bool hasStatus = false;
  std::string status;
  long truncate = -1;
  bool trimNames = false;
  bool utf8 = false;
  bool outputFolder = false;
  std::string outputLink;
  bool outputPipe = false;
  std::vector<std::string> extraLines;
  std::vector<std::string> unknownCards;
  std::vector<std::string> activities;
};

struct Terminals {
  bool running = true;
  std::string firstWeek;
  std::string secondWeek;
  std::vector<std::string> records;  // 70 characters each, one per card
};

std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Complete under a temporary name, then renamed, so the office program never reads half a file.
void WriteComplete(const fs::path& file, const std::vector<std::string>& lines) {
  fs::path temporary = file;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  fs::rename(temporary, file);
}

void AppendLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (const std::string& line : lines) out << line << "\r\n";
}

bool ApplySwitch(Options& o, const std::string& name, const std::string& value, bool& usedValue) {
  usedValue = true;
  if (name == "dir") o.dir = value;
  else if (name == "delay") o.delayMs = std::atol(value.c_str());
  else if (name == "count-delta") o.countDelta = std::atol(value.c_str());
  else if (name == "status") { o.hasStatus = true; o.status = value; }
  else if (name == "extra-line") o.extraLines.push_back(value);
  else if (name == "unknown-card") o.unknownCards.push_back(value);
  else if (name == "activity") o.activities.push_back(value);
  else if (name == "truncate") o.truncate = std::atol(value.c_str());
  else if (name == "output-link") o.outputLink = value;
  else {
    usedValue = false;
    if (name == "no-answer") o.noAnswer = true;
    else if (name == "leave-request") o.leaveRequest = true;
    else if (name == "trim-names") o.trimNames = true;
    else if (name == "utf8") o.utf8 = true;
    else if (name == "output-folder") o.outputFolder = true;
    else if (name == "output-pipe") o.outputPipe = true;
    else return false;
  }
  return true;
}

bool TakesValue(const std::string& name) {
  return name != "no-answer" && name != "leave-request" && name != "trim-names" && name != "utf8" &&
         name != "output-folder" && name != "output-pipe";
}

// Control file lines: "name" or "name value" (the value runs to the end of the line).
Options WithControlFile(Options o) {
  const fs::path control = o.dir / "fake_terminal.ctl";
  if (!fs::exists(control)) return o;
  for (const std::string& line : ReadLines(control)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    bool usedValue = false;
    if (!ApplySwitch(o, name, value, usedValue)) std::cerr << "fake_terminal: unknown control " << name << "\n";
  }
  return o;
}

std::string CardOf(const std::string& record) { return record.substr(5, 8); }

Terminals Load(const fs::path& file) {
  Terminals t;
  if (!fs::exists(file)) return t;
  for (const std::string& line : ReadLines(file)) {
    if (line.rfind("RUNNING ", 0) == 0) t.running = line.substr(8) == "1";
    else if (line.rfind("W11 ", 0) == 0) t.firstWeek = line.substr(4);
    else if (line.rfind("W21 ", 0) == 0) t.secondWeek = line.substr(4);
    else if (line.size() == 70 && line[0] == 'Q') t.records.push_back(line);
  }
  return t;
}

void Save(const fs::path& file, const Terminals& t) {
  std::vector<std::string> lines{"RUNNING " + std::string(t.running ? "1" : "0"), "W11 " + t.firstWeek,
                                 "W21 " + t.secondWeek};
  lines.insert(lines.end(), t.records.begin(), t.records.end());
  WriteComplete(file, lines);
}

std::string* FindCard(Terminals& t, const std::string& card) {
  for (std::string& record : t.records)
    if (CardOf(record) == card) return &record;
  return nullptr;
}

void ApplyActivity(Terminals& t, const std::string& activity) {
  // CARD:POS:CODE; the card is 8 characters and may hold anything but the separators.
  const size_t first = activity.find(':');
  const size_t second = activity.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos || second + 1 >= activity.size()) return;
  const std::string card = activity.substr(0, first);
  const int position = std::atoi(activity.substr(first + 1, second - first - 1).c_str());
  std::string* record = FindCard(t, card);
  if (!record || position < 1 || position > 14) {
    std::cerr << "fake_terminal: no record for activity " << activity << "\n";
    return;
  }
  (*record)[14 + position - 1] = activity[second + 1];
}

std::string UnknownRecord(const std::string& card) {
  std::string record = "Q0001" + card.substr(0, 8);
  record.resize(13, ' ');
  record += "4" + std::string(14, '1') + std::string(28, '*') + "Neznamy       ";
  return record;
}

struct Answer {
  long accepted = 0;
  bool read = false;
  std::vector<std::string> output;
};

Answer CarryOut(Terminals& t, const std::vector<std::string>& request, const Options& o) {
  Answer a;
  for (const std::string& line : request) {
    if (line == "O00") {
      t.running = false;
    } else if (line == "O11") {
      t.running = true;
    } else if (line == "C") {
      t.records.clear();
    } else if (line.size() == 11 && line.rfind("W11", 0) == 0) {
      t.firstWeek = line.substr(3);
    } else if (line.size() == 11 && line.rfind("W21", 0) == 0) {
      t.secondWeek = line.substr(3);
    } else if (line.size() == 70 && line[0] == 'Q') {
      const std::string card = CardOf(line);
      if (line.substr(56) == "CipZrusen     ") {
        std::erase_if(t.records, [&](const std::string& r) { return CardOf(r) == card; });
      } else if (std::string* record = FindCard(t, card)) {
        *record = line;
      } else {
        t.records.push_back(line);
      }
    } else if (line == "Y") {
      a.read = true;
      a.output = t.records;
    } else if (line.size() == 13 && line.rfind("P0001", 0) == 0) {
      a.read = true;
      if (std::string* record = FindCard(t, line.substr(5))) a.output.push_back(*record);
    } else {
      std::cerr << "fake_terminal: refused line \"" << line << "\"\n";
      continue;
    }
    ++a.accepted;
  }
  if (a.read) {
    for (const std::string& card : o.unknownCards) a.output.push_back(UnknownRecord(card));
    if (o.trimNames)
      for (std::string& record : a.output) record.erase(record.find_last_not_of(' ') + 1);
    if (o.truncate >= 0 && !a.output.empty() && static_cast<long>(a.output.front().size()) > o.truncate)
      a.output.front().resize(static_cast<size_t>(o.truncate));
    a.output.insert(a.output.end(), o.extraLines.begin(), o.extraLines.end());
  }
  return a;
}

// The answer to one request, written when its time has come.
struct PendingAnswer {
  long dueMs = 0;
  bool read = false;
  std::vector<std::string> output;
  std::string status;
  bool utf8 = false;
  bool outputFolder = false;
  std::string outputLink;
  bool outputPipe = false;
};

void WriteAnswer(const fs::path& dir, const PendingAnswer& answer) {
  std::error_code ignored;
  if (answer.read && (answer.outputFolder || answer.outputPipe || !answer.outputLink.empty()))
    fs::remove(dir / "Output.txt", ignored);
  if (answer.read && answer.outputFolder) {
    fs::create_directory(dir / "Output.txt", ignored);
  } else if (answer.read && answer.outputPipe) {
    ::mkfifo((dir / "Output.txt").c_str(), 0666);
  } else if (answer.read && !answer.outputLink.empty()) {
    fs::create_symlink(answer.outputLink, dir / "Output.txt", ignored);
  } else if (answer.read) {
    std::vector<std::string> output = answer.output;
    // The records are plain ASCII, so UTF-8 differs only by its mark.
    if (answer.utf8 && !output.empty()) output.front().insert(0, "\xEF\xBB\xBF");
    WriteComplete(dir / "Output.txt", output);
  }
  WriteComplete(dir / "tavmos.sta", {answer.status});
}

}  // namespace

int main(int argc, char** argv) {
  Options base;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      std::cerr << "fake_terminal: unexpected " << arg << "\n";
      return 2;
    }
    const std::string name = arg.substr(2);
    const std::string value = TakesValue(name) && i + 1 < argc ? argv[i + 1] : "";
    bool usedValue = false;
    if (!ApplySwitch(base, name, value, usedValue)) {
      std::cerr << "fake_terminal: unknown switch " << arg << "\n";
      return 2;
    }
    if (usedValue) ++i;
  }
  if (base.dir.empty() || !fs::is_directory(base.dir)) {
    std::cerr << "fake_terminal: --dir must name an existing directory\n";
    return 2;
  }

  const fs::path request = base.dir / "Request.cfg";
  const fs::path store = base.dir / "fake_terminal.dat";
  const fs::path journal = base.dir / "fake_terminal.journal";

  {
    Terminals t = Load(store);
    for (const std::string& activity : base.activities) ApplyActivity(t, activity);
    Save(store, t);
  }
  int taken = 0;
  for (const std::string& line : ReadLines(journal))
    if (line.rfind("#request ", 0) == 0) ++taken;
  std::cout << "ready" << std::endl;

  long nowMs = 0;
  std::optional<PendingAnswer> pending;
  std::string command;
  while (std::getline(std::cin, command) && command != "stop") {
    if (command.rfind("tick ", 0) != 0) {
      std::cerr << "fake_terminal: unknown command " << command << "\n";
      return 2;
    }
    nowMs += std::atol(command.c_str() + 5);
    const Options o = WithControlFile(base);
    if (pending && nowMs >= pending->dueMs) {
      WriteAnswer(base.dir, *pending);
      pending.reset();
    }
    if (!pending && !o.leaveRequest && fs::exists(request)) {
      const std::vector<std::string> lines = ReadLines(request);
      fs::remove(request);
      AppendLines(journal, {"#request " + std::to_string(++taken)});
      AppendLines(journal, lines);

      Terminals t = Load(store);
      if (o.activities.size() > base.activities.size())
        for (size_t i = base.activities.size(); i < o.activities.size(); ++i) ApplyActivity(t, o.activities[i]);
      const Answer a = CarryOut(t, lines, o);
      Save(store, t);
      if (!o.noAnswer) {
        const long returned = static_cast<long>(a.output.size());
        PendingAnswer answer{nowMs + o.delayMs, a.read, a.output,
                             o.hasStatus ? o.status
                                         : std::to_string(a.accepted + o.countDelta) + "," +
                                               std::to_string(returned + o.countDelta) + ",OK",
                             o.utf8, o.outputFolder, o.outputLink, o.outputPipe};
        if (o.delayMs > 0) pending = std::move(answer);
        else WriteAnswer(base.dir, answer);
      }
    }
    std::cout << "done" << std::endl;
  }
  return 0;
}
