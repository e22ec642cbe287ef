/*
 * Joins the arguments with blanks and classifies the line. A line without an e-mail prefix is a
 * library start unless it begins with '-'. An e-mail line must end in the service word and carry a
 * name the file-name checks accept, or it stays Invalid.
 */
#include "server/SrvCommandLine.h"

#include "Game/save/EmailTurn.h"
#include "Game/save/SafeWrite.h"

namespace {

constexpr const char* kServiceWord = " HVSCS";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

SrvStart ParseServerCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& a : args) {
    if (!line.empty()) line += ' ';
    line += a;
  }
  SrvStart start;
  const bool email = StartsWith(line, "-En:") || StartsWith(line, "-Em:");
  if (!email) {
    start.mode = StartsWith(line, "-") ? SrvStartMode::Invalid : SrvStartMode::Library;
    return start;
  }
  if (!EndsWith(line, kServiceWord)) return start;
  // The body drops the four-character prefix and the service word, so "-En:war-0 HVSCS" gives
  // "war-0", and the "-0" is cut below to leave "war".
  std::string body = line.substr(4, line.size() - 4 - std::string(kServiceWord).size());
  if (line[2] == 'n') {
    if (!EndsWith(body, "-0")) return start;
    body.resize(body.size() - 2);
    start.mode = SrvStartMode::EmailCreate;
  } else {
    start.mode = SrvStartMode::EmailTurn;
  }
  // The name becomes (part of) a file name in the e-mail folder: it must not
  // reach outside it.
  const bool usable = start.mode == SrvStartMode::EmailCreate ? IsEmailGameName(body) : IsPlainFileName(body);
  if (!usable) {
    start.mode = SrvStartMode::Invalid;
    return start;
  }
  start.name = body;
  return start;
}
