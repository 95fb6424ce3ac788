// source_control_data.cpp - an ordered store of texts by key, with a cursor over its keys.
#include "settings/source_control_data.h"

namespace SourceControlNS {

int CSourceControlData::SetText(std::u16string key, std::u16string text) {
  m_texts.insert_or_assign(std::move(key), std::move(text));
  return 0;
}

std::u16string CSourceControlData::GetText(const std::u16string& key) {
  auto found = m_texts.find(key);
  return found == m_texts.end() ? std::u16string() : found->second;
}

// Erasing may leave the cursor on a removed entry, so it is put back at the start.
void CSourceControlData::RemoveKey(const std::u16string& key) {
  if (m_texts.erase(key)) m_cursor = m_texts.begin();
}

void CSourceControlData::RemoveAll() {
  m_texts.clear();
  m_cursor = m_texts.begin();
}

void CSourceControlData::First() { m_cursor = m_texts.begin(); }

std::u16string CSourceControlData::Next() {
  if (m_cursor == m_texts.end()) return {};
  return (m_cursor++)->first;
}

int CSourceControlData::HasMore() { return m_cursor != m_texts.end() ? 1 : 0; }

}  // namespace SourceControlNS
