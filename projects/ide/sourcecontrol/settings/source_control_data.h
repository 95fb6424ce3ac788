// source_control_data.h - an ordered store of texts by key, with a cursor over its keys.
#pragma once

#include <map>
#include <string>

namespace SourceControlNS {

class ISourceControlData {
 public:
  virtual ~ISourceControlData() = default;
  virtual int SetText(std::u16string key, std::u16string text) = 0;
  virtual std::u16string GetText(const std::u16string& key) = 0;
  virtual void RemoveKey(const std::u16string& key) = 0;
  virtual void RemoveAll() = 0;
  virtual void First() = 0;
  virtual std::u16string Next() = 0;
  virtual int HasMore() = 0;
};

// Used by one thread at a time; the state object locks the store it shares.
class CSourceControlData final : public ISourceControlData {
 public:
  int SetText(std::u16string key, std::u16string text) override;
  // The empty text when the key is absent.
  std::u16string GetText(const std::u16string& key) override;
  void RemoveKey(const std::u16string& key) override;
  void RemoveAll() override;
  // Puts the cursor on the smallest key; Next hands out keys in order, the empty text after the last.
  void First() override;
  std::u16string Next() override;
  int HasMore() override;

 private:
  using Map = std::map<std::u16string, std::u16string>;
  Map m_texts;
  Map::iterator m_cursor = m_texts.end();
};

}  // namespace SourceControlNS
