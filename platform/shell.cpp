/*
 * Keeps one process-wide document opener, falling back to the desktop's when none is installed;
 * each RecordedShell installs itself and restores its predecessor, so nested ones must end in
 * reverse order.
 */
#include "platform/shell.h"

#include "platform/qt/defaults.h"

namespace jidelna {
namespace {
DocumentOpener* installed = nullptr;
}

RecordedShell::RecordedShell() : previous_(SetDocumentOpener(this)) {}
RecordedShell::~RecordedShell() { SetDocumentOpener(previous_); }

DocumentOpener& CurrentDocumentOpener() { return installed ? *installed : detail::DefaultDocumentOpener(); }

DocumentOpener* SetDocumentOpener(DocumentOpener* opener) {
  DocumentOpener* previous = installed;
  installed = opener;
  return previous;
}

}  // namespace jidelna
