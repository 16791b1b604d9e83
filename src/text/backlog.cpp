// The backlog's recording: every byte printed on the page, and the pages
// committed at each page end. The viewer and the commands that read the log
// build on these.

#include "script/context.h"
#include "text/text.h"
#include "text/internal.h"

namespace mrv::text {

void LogByte(Engine& e, char byte) {
  Backlog& b = e.text.backlog;
  if (!b.logOn) return;
  if (b.currentPage.size() < static_cast<size_t>(limits::kBacklogPageBytes))
    b.currentPage.push_back(byte);
  b.committed = false;
}

void CommitPage(Engine& e) {
  Backlog& b = e.text.backlog;
  if (!b.logOn || b.committed) return;
  b.committed = true;
  b.pages.push_back(std::move(b.currentPage));
  b.currentPage.clear();
  while (static_cast<int32_t>(b.pages.size()) > b.maxPages && !b.pages.empty()) b.pages.pop_front();
}

void ClearBacklog(Engine& e) {
  Backlog& b = e.text.backlog;
  b.pages.clear();
  b.names.clear();
  b.currentPage.clear();
  b.committed = true;
}

void AddBacklogName(Engine& e, const std::string& name) { e.text.backlog.names.push_back(name); }

}  // namespace mrv::text
