// A long-lived Node process running npm yjs, spoken to over two pipes.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "helpers.h"

extern char** environ;

namespace crdt_test {

class YjsPeer {
 public:
  // Empty with a reason when node is not on this machine.
  static std::string unavailable_reason() {
    if (std::system("node --version >/dev/null 2>&1") != 0) return "node is not installed";
    return {};
  }

  YjsPeer() {
    const std::string dir = std::string(ZUV_SOURCE_DIR) + "/tests/interop";
    if (!std::filesystem::exists(dir + "/node_modules/yjs")) {
      error_ = "npm yjs is not installed in tests/interop (run scripts/setup)";
      return;
    }
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
      error_ = "pipe failed";
      return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const std::string script = dir + "/yjs_peer.mjs";
    const char* argv[] = {"node", "--max-old-space-size=4096", script.c_str(), nullptr};
    if (posix_spawnp(&pid_, "node", &fa, nullptr, const_cast<char**>(argv), environ) != 0) error_ = "spawn failed";
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~YjsPeer() {
    if (to_) fclose(to_);
    if (from_) fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  const std::string& error() const { return error_; }

  // Sends one JSON command; returns the payload of "ok ..." or throws on "err ...".
  std::string call(const std::string& json) {
    fputs(json.c_str(), to_);
    fputc('\n', to_);
    fflush(to_);
    std::string line;
    for (int c; (c = fgetc(from_)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
    if (line.rfind("ok ", 0) == 0) return line.substr(3);
    throw std::runtime_error("peer: " + line);
  }

  void new_doc(const std::string& doc, std::uint64_t client, bool gc = true) {
    call(fmt::format(R"({{"cmd":"new","doc":"{}","client":{},"gc":{}}})", doc, client, gc));
  }
  void apply(const std::string& doc, std::string_view update) {
    call(fmt::format(R"({{"cmd":"apply","doc":"{}","update":"{}"}})", doc, compact_hex(update)));
  }
  std::string state(const std::string& doc) { return unhex(call(fmt::format(R"({{"cmd":"state","doc":"{}"}})", doc))); }
  std::string sv(const std::string& doc) { return unhex(call(fmt::format(R"({{"cmd":"sv","doc":"{}"}})", doc))); }
  std::string diff(const std::string& doc, std::string_view sv) {
    return unhex(call(fmt::format(R"({{"cmd":"diff","doc":"{}","sv":"{}"}})", doc, compact_hex(sv))));
  }
  // roots: a JSON object of name -> "map" | "array" | "text".
  std::string json(const std::string& doc, const std::string& roots) {
    return unhex(call(fmt::format(R"({{"cmd":"json","doc":"{}","roots":{}}})", doc, roots)));
  }
  bool pending(const std::string& doc) { return call(fmt::format(R"({{"cmd":"pending","doc":"{}"}})", doc)) == "01"; }
  std::string edit(const std::string& doc, const std::string& actions_json) {
    return unhex(call(fmt::format(R"({{"cmd":"edit","doc":"{}","actions":{}}})", doc, actions_json)));
  }

  // Records deep events of a root from now on; events() returns and forgets
  // them: a JSON list with one sorted list of event texts per transaction.
  void observe(const std::string& doc, const std::string& kind, const std::string& root) {
    call(fmt::format(R"({{"cmd":"observe","doc":"{}","kind":"{}","root":"{}"}})", doc, kind, root));
  }
  std::string events(const std::string& doc) { return unhex(call(fmt::format(R"({{"cmd":"events","doc":"{}"}})", doc))); }
  std::string edit_as(const std::string& doc, const std::string& actions_json, const std::string& origin) {
    return unhex(call(fmt::format(R"({{"cmd":"edit","doc":"{}","actions":{},"origin":"{}"}})", doc, actions_json, origin)));
  }
  // roots_json: [[kind, name]...]; origins_json: a JSON list, or null for the default.
  void undo_new(const std::string& doc, const std::string& roots_json, const std::string& origins_json) {
    call(fmt::format(R"({{"cmd":"undo_new","doc":"{}","roots":{},"origins":{}}})", doc, roots_json, origins_json));
  }
  // {"changed":bool,"undo":n,"redo":n}
  std::string undo(const std::string& doc, bool redo = false) {
    return unhex(call(fmt::format(R"({{"cmd":"{}","doc":"{}"}})", redo ? "redo" : "undo", doc)));
  }
  void stop_capturing(const std::string& doc) { call(fmt::format(R"({{"cmd":"stop","doc":"{}"}})", doc)); }

  static std::string compact_hex(std::string_view b) {
    static const char* d = "0123456789abcdef";
    std::string out;
    out.reserve(b.size() * 2);
    for (unsigned char c : b) {
      out.push_back(d[c >> 4]);
      out.push_back(d[c & 15]);
    }
    return out;
  }

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  std::string error_;
};

}  // namespace crdt_test
