#pragma once
// Opening a document with the desktop's viewer (the manual). Tests install RecordedShell.
#include <string>
#include <vector>

namespace jidelna {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // path: cp1250, relative to the working directory or absolute. False when no viewer took it.
  virtual bool Open(const std::string& path) = 0;
};

// Records the requests and opens nothing; installs itself while it lives.
class RecordedShell : public DocumentOpener {
 public:
  RecordedShell();
  ~RecordedShell() override;
  RecordedShell(const RecordedShell&) = delete;
  RecordedShell& operator=(const RecordedShell&) = delete;

  bool Open(const std::string& path) override {
    opened_.push_back(path);
    return result_;
  }
  const std::vector<std::string>& Opened() const { return opened_; }
  void SetResult(bool result) { result_ = result; }

 private:
  std::vector<std::string> opened_;
  bool result_ = true;
  DocumentOpener* previous_;
};

DocumentOpener& CurrentDocumentOpener();
// nullptr restores the desktop's. Returns the previous one.
DocumentOpener* SetDocumentOpener(DocumentOpener* opener);

inline bool OpenDocument(const std::string& path) { return CurrentDocumentOpener().Open(path); }

}  // namespace jidelna
