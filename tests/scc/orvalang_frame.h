// orvalang_frame.h - an Orvalang call as the virtual machine makes it: arguments by value (texts, booleans,
// longs) and by reference, any of them null, and the result record and variables read back afterwards.
#pragma once

#include <qxshr190.h>
#include <qxvm190/callframe.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace scctest {

class OrvalangCall {
 public:
  using Function = LONG (*)(VmCallFrame*, LONG);

  explicit OrvalangCall(ShrPool* pool) { m_frame.pool = pool; }
  OrvalangCall(const OrvalangCall&) = delete;
  OrvalangCall& operator=(const OrvalangCall&) = delete;

  // By value; nullopt passes a null argument.
  OrvalangCall& Text(std::optional<std::u16string> value) {
    VmCallArgument& argument = Add(VM_TYPE_STRING, !value);
    argument.text = value ? m_texts.emplace_back(*value).c_str() : nullptr;
    return *this;
  }
  OrvalangCall& Boolean(std::optional<bool> value) { return Number(VM_TYPE_BOOLEAN, value ? LONG(*value) : 0, !value); }
  OrvalangCall& Long(std::optional<LONG> value) { return Number(VM_TYPE_LONG, value.value_or(0), !value); }
  // By reference, holding the value given (nullopt: a null variable).
  OrvalangCall& RefText(std::optional<std::u16string> value) {
    Text(std::move(value));
    m_arguments.back().byReference = 1;
    return *this;
  }
  OrvalangCall& RefBoolean(std::optional<bool> value) {
    Boolean(value);
    m_arguments.back().byReference = 1;
    return *this;
  }
  OrvalangCall& RefLong(std::optional<LONG> value) {
    Long(value);
    m_arguments.back().byReference = 1;
    return *this;
  }

  // A variable that takes an array of texts; null when asked.
  OrvalangCall& RefArray(bool isNull = false) {
    VmCallArgument& argument = Add(VM_TYPE_STRING, isNull);
    argument.flags |= VM_VALUE_ARRAY;
    argument.byReference = 1;
    return *this;
  }

  // Calls as the machine does; the function must answer 1 and set a result.
  OrvalangCall& Run(Function function) {
    m_frame.arguments = m_arguments.data();
    m_frame.count = static_cast<LONG>(m_arguments.size());
    m_answered = function(&m_frame, 0);
    return *this;
  }

  LONG Answered() const { return m_answered; }
  bool Returned() const { return m_frame.returned == 1; }
  // The result's value as Orvalang sees an integer (low 16 bits, signed).
  LONG Result() const { return static_cast<SHORT>(m_frame.result.value); }
  bool ResultIsNull() const { return (m_frame.result.flags & VM_VALUE_NULL) != 0; }
  WORD ResultFlags() const { return m_frame.result.flags; }
  WORD ResultType() const { return m_frame.result.type; }
  LONG Misreads() const { return m_frame.misreads; }
  LONG Read() const { return m_frame.next; }

  // A variable's value afterwards: its text ("(null)" for a null one) or number.
  std::u16string TextAt(size_t index) const {
    const VmCallArgument& argument = m_arguments.at(index);
    return (argument.flags & VM_VALUE_NULL) || !argument.text ? u"(null)" : argument.text;
  }
  LONG NumberAt(size_t index) const { return m_arguments.at(index).number; }
  // The texts of the array a variable received; nullopt when it received none.
  std::optional<std::vector<std::u16string>> ArrayAt(size_t index) const {
    const VmArray* array = m_arguments.at(index).array;
    if (!array) return std::nullopt;
    std::vector<std::u16string> texts;
    for (LONG i = 0; i < array->count; ++i) {
      const VmArraySlot& slot = array->slots[i];
      texts.push_back(slot.typeWord == VM_ELEMENT_STRING && slot.value ? static_cast<LPCWSTR>(slot.value) : u"(none)");
    }
    return texts;
  }
  bool NullAt(size_t index) const { return (m_arguments.at(index).flags & VM_VALUE_NULL) != 0; }

 private:
  VmCallArgument& Add(WORD type, bool isNull) {
    VmCallArgument& argument = m_arguments.emplace_back();
    argument.type = type;
    argument.flags = isNull ? VM_VALUE_NULL : 0;
    return argument;
  }
  OrvalangCall& Number(WORD type, LONG value, bool isNull) {
    Add(type, isNull).number = value;
    return *this;
  }

  VmCallFrame m_frame;
  std::vector<VmCallArgument> m_arguments;
  std::deque<std::u16string> m_texts;  // stable addresses
  LONG m_answered = 0;
};

}  // namespace scctest
