// fake_client_script.h - what a scripted stand-in of a client library answers, and what it was asked.
// Shared by the stand-ins and the tests, which reach a stand-in's script through its export
// FakeClient_Script.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fakeclient {

struct Call {
  std::string name;
  std::vector<std::u16string> texts;  // the texts and paths given, in order; UTF-8 ones read as UTF-8
  std::vector<long long> values;      // the numbers given, in order
  const void* handle = nullptr;       // the repository or session given, or the one made
  const void* callback = nullptr;
  const void* context = nullptr;
};

struct Script {
  std::map<std::string, int> answers;           // what an export returns; 0 unless named here
  std::map<std::string, std::u16string> texts;  // texts an export hands back, by "<export>" or "<export>.<n>"
  std::map<std::string, long long> values;      // numbers and flags an export hands back, by the same names
  std::vector<std::u16string> entries;          // what a status list is filled with
  std::vector<Call> calls;
  int liveObjects = 0;  // status lists and proxies made and not yet destroyed

  int Answer(const std::string& name) const {
    auto found = answers.find(name);
    return found == answers.end() ? 0 : found->second;
  }
  std::u16string Text(const std::string& name) const {
    auto found = texts.find(name);
    return found == texts.end() ? std::u16string() : found->second;
  }
  long long Value(const std::string& name) const {
    auto found = values.find(name);
    return found == values.end() ? 0 : found->second;
  }
  // The exports called, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& call : calls) names.push_back(call.name);
    return names;
  }
  // The last call of the export, or null.
  const Call* Last(const std::string& name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  void Reset() { *this = Script(); }
};

}  // namespace fakeclient

// The fake client's own export through which tests reach its script.
extern "C" __attribute__((visibility("default"))) fakeclient::Script* FakeClient_Script();
