// regex_program.cpp - parsing patterns into a Thompson program and running it over a text.
#include "regex_program.h"

#include <windows.h>

#include <mutex>
#include <optional>
#include <unordered_map>

#include "ascii_text.h"

namespace shr {
namespace {

// Compiles a pattern in stages: Parser builds a tree, Generator flattens it into instructions, and
// Compile records a shortcut when the pattern is no more than a literal with optional anchors or
// any-runs. Search takes the shortcut if there is one and otherwise runs the program, moving all
// live threads together over each character. Letters compare without case: literals are folded
// while parsing, text characters while matching. CompiledPattern shares finished programs between
// threads through a bounded cache.
char16_t Fold(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  return text::ToUpper(c);
}

}  // namespace

char16_t Regex::FoldCase(char16_t c) { return Fold(c); }

struct Regex::CharClass {
  std::vector<std::pair<char16_t, char16_t>> ranges;
  bool negated = false;

  bool Contains(char16_t c) const {
    // Ranges are stored as written, so the character is tried as given and in both cases: [a-f]
    // accepts 'D' through 'd'. A hit in any form settles the answer, so [^a] rejects 'A' as well.
    for (char16_t variant : {c, text::ToUpper(c), text::ToLower(c)})
      for (const auto& [low, high] : ranges)
        if (variant >= low && variant <= high) return !negated;
    return negated;
  }
};

struct Regex::Instruction {
  enum Op { kChar, kAny, kClass, kStart, kEnd, kSplit, kJump, kMatch } op;
  char16_t character = 0;  // folded to upper case
  int x = 0;               // class index, or the jump target, or the first branch
  int y = 0;               // the second branch
};

namespace {

using Instruction = Regex::Instruction;
using CharClass = Regex::CharClass;

// The kind decides which fields count: character for kChar, classIndex for kClass, children for
// the last five kinds. The three quantifier kinds have exactly one child.
struct Node {
  enum Kind { kEmpty, kChar, kAny, kClass, kStart, kEnd, kConcat, kAlternative, kStar, kPlus, kOptional };
  explicit Node(Kind k) : kind(k) {}
  Kind kind;
  char16_t character = 0;
  int classIndex = 0;
  std::vector<std::unique_ptr<Node>> children;
};

// Recursive descent over: alternative := sequence ("|" sequence)*; sequence := (atom quantifier*)*.
class Parser {
 public:
  Parser(std::u16string_view pattern, std::vector<CharClass>& classes) : m_pattern(pattern), m_classes(classes) {}

  std::unique_ptr<Node> ParseAll() {
    auto root = ParseAlternative();
    // A ")" without its "(" ends the descent early, and the text left over makes the pattern
    // invalid.
    if (!root || m_position != m_pattern.size()) return nullptr;
    return root;
  }

 private:
  static constexpr int kMaxDepth = 200;

  bool AtEnd() const { return m_position >= m_pattern.size(); }
  char16_t Peek() const { return m_pattern[m_position]; }

  std::unique_ptr<Node> ParseAlternative() {
    // Groups recurse through here, so the counter bounds the stack: the outermost level takes 1,
    // which leaves 199 nested groups. Error returns may skip the decrement because a null abandons
    // the whole parse.
    if (++m_depth > kMaxDepth) return nullptr;
    auto first = ParseSequence();
    if (!first) return nullptr;
    if (AtEnd() || Peek() != u'|') {
      --m_depth;
      return first;
    }
    auto alternative = std::make_unique<Node>(Node::kAlternative);
    alternative->children.push_back(std::move(first));
    while (!AtEnd() && Peek() == u'|') {
      ++m_position;
      auto next = ParseSequence();
      if (!next) return nullptr;
      alternative->children.push_back(std::move(next));
    }
    --m_depth;
    return alternative;
  }

  std::unique_ptr<Node> ParseSequence() {
    // The sequence may stay empty, so "", "a|" and "(|a)" are valid patterns.
    auto sequence = std::make_unique<Node>(Node::kConcat);
    while (!AtEnd() && Peek() != u'|' && Peek() != u')') {
      auto atom = ParseAtom();
      if (!atom) return nullptr;
      // Quantifiers stack, each wrapping the node before it: "a+?" is an optional "a+", not a lazy
      // one.
      while (!AtEnd() && (Peek() == u'*' || Peek() == u'+' || Peek() == u'?')) {
        char16_t quantifier = m_pattern[m_position++];
        auto wrapped = std::make_unique<Node>(quantifier == u'*'   ? Node::kStar
                                              : quantifier == u'+' ? Node::kPlus
                                                                   : Node::kOptional);
        wrapped->children.push_back(std::move(atom));
        atom = std::move(wrapped);
      }
      sequence->children.push_back(std::move(atom));
    }
    return sequence;
  }

  std::unique_ptr<Node> ParseAtom() {
    char16_t c = m_pattern[m_position++];
    switch (c) {
      case u'*':
      case u'+':
      case u'?':
        return nullptr;  // a quantifier with nothing before it
      case u'.':
        return std::make_unique<Node>(Node::kAny);
      case u'^':
        return std::make_unique<Node>(Node::kStart);
      case u'$':
        return std::make_unique<Node>(Node::kEnd);
      case u'(': {
        if (!AtEnd() && Peek() == u')') {
          ++m_position;
          return std::make_unique<Node>(Node::kEmpty);
        }
        auto inner = ParseAlternative();
        if (!inner || AtEnd() || Peek() != u')') return nullptr;
        ++m_position;
        return inner;
      }
      case u'[':
        return ParseClass();
      case u'\\':
        if (AtEnd()) return nullptr;
        c = m_pattern[m_position++];
        break;
      default:
        break;
    }
    auto literal = std::make_unique<Node>(Node::kChar);
    literal->character = Fold(c);
    return literal;
  }

  // "[" seen. A "]" right after "[" or "[^" is a member; "-" first or last is a member; "\" takes the next
  // character literally.
  std::unique_ptr<Node> ParseClass() {
    CharClass set;
    if (!AtEnd() && Peek() == u'^') {
      set.negated = true;
      ++m_position;
    }
    bool first = true;
    for (;;) {
      if (AtEnd()) return nullptr;
      char16_t low = m_pattern[m_position++];
      // Tested before an escape is read, so "\]" adds a bracket to the class instead of ending it.
      if (low == u']' && !first) break;
      first = false;
      if (low == u'\\') {
        if (AtEnd()) return nullptr;
        low = m_pattern[m_position++];
      }
      char16_t high = low;
      // A "-" makes a range only when something other than "]" follows: [a-z] gives one range,
      // [a-] gives 'a' and '-' as two ranges of one character each.
      if (m_position + 1 < m_pattern.size() && Peek() == u'-' && m_pattern[m_position + 1] != u']') {
        ++m_position;
        high = m_pattern[m_position++];
        if (high == u'\\') {
          if (AtEnd()) return nullptr;
          high = m_pattern[m_position++];
        }
        if (high < low) return nullptr;
      }
      set.ranges.emplace_back(low, high);
    }
    m_classes.push_back(std::move(set));
    auto node = std::make_unique<Node>(Node::kClass);
    // An index rather than a pointer, since later classes may make the vector reallocate.
    node->classIndex = static_cast<int>(m_classes.size() - 1);
    return node;
  }

  std::u16string_view m_pattern;
  std::vector<CharClass>& m_classes;
  size_t m_position = 0;
  int m_depth = 0;
};

// Lays the tree out as a flat list in which a thread goes on to pc + 1 unless a jump or split
// sends it elsewhere. Targets ahead are patched once the code in between is emitted. Instructions
// are reached by index, not by reference, because a nested Emit can grow and move the vector.
class Generator {
 public:
  explicit Generator(std::vector<Instruction>& program) : m_program(program) {}

  void Emit(const Node& node) {
    switch (node.kind) {
      case Node::kEmpty:
        return;
      case Node::kChar:
        Add({Instruction::kChar, node.character});
        return;
      case Node::kAny:
        Add({Instruction::kAny});
        return;
      case Node::kClass:
        Add({Instruction::kClass, 0, node.classIndex});
        return;
      case Node::kStart:
        Add({Instruction::kStart});
        return;
      case Node::kEnd:
        Add({Instruction::kEnd});
        return;
      case Node::kConcat:
        for (const auto& child : node.children) Emit(*child);
        return;
      // For "a|b|c" this gives 0 split(1,3), 1 a, 2 jump 7, 3 split(4,6), 4 b, 5 jump 7, 6 c. The
      // last branch needs no split or jump, as it runs straight on to 7.
      case Node::kAlternative: {
        std::vector<int> exits;
        for (size_t i = 0; i < node.children.size(); ++i) {
          int split = -1;
          if (i + 1 < node.children.size()) split = Add({Instruction::kSplit});
          if (split >= 0) m_program[split].x = Here();
          Emit(*node.children[i]);
          if (split >= 0) {
            exits.push_back(Add({Instruction::kJump}));
            m_program[split].y = Here();
          }
        }
        for (int jump : exits) m_program[jump].x = Here();
        return;
      }
      // For "a*" this gives 0 split(1,3), 1 a, 2 jump 0, so the body can be skipped altogether.
      case Node::kStar: {
        int split = Add({Instruction::kSplit});
        m_program[split].x = Here();
        Emit(*node.children[0]);
        int back = Add({Instruction::kJump});
        m_program[back].x = split;
        m_program[split].y = Here();
        return;
      }
      // The split follows the body, which therefore runs at least once: "a+" gives 0 a, 1
      // split(0,2).
      case Node::kPlus: {
        int start = Here();
        Emit(*node.children[0]);
        int split = Add({Instruction::kSplit});
        m_program[split].x = start;
        m_program[split].y = Here();
        return;
      }
      case Node::kOptional: {
        int split = Add({Instruction::kSplit});
        m_program[split].x = Here();
        Emit(*node.children[0]);
        m_program[split].y = Here();
        return;
      }
    }
  }

 private:
  int Add(Instruction instruction) {
    m_program.push_back(instruction);
    return static_cast<int>(m_program.size() - 1);
  }
  int Here() const { return static_cast<int>(m_program.size()); }

  std::vector<Instruction>& m_program;
};

// The threads alive at one position, each program counter once.
class ThreadList {
 public:
  explicit ThreadList(size_t size) : m_dense(size), m_sparse(size) {}
  bool Contains(int pc) const {
    // Clear resets only the count, so m_sparse can hold stale indexes. An entry is valid only if
    // its index is below the count and m_dense points back to the same pc.
    size_t index = m_sparse[pc];
    return index < m_count && m_dense[index] == pc;
  }
  // The caller must check Contains first: m_dense has one slot per instruction, and repeated
  // counters could overrun it.
  void Add(int pc) {
    m_sparse[pc] = m_count;
    m_dense[m_count++] = pc;
  }
  void Clear() { m_count = 0; }
  size_t Count() const { return m_count; }
  int operator[](size_t i) const { return m_dense[i]; }

 private:
  std::vector<int> m_dense;
  std::vector<size_t> m_sparse;
  size_t m_count = 0;
};

bool IsAnyRun(const Node& node) { return node.kind == Node::kStar && node.children[0]->kind == Node::kAny; }

}  // namespace

// Builds the program for a valid pattern, then looks for a literal shape that lets Search bypass
// it. The early returns after that point leave m_literalShape at kNone, which selects the program.
std::unique_ptr<Regex> Regex::Compile(std::u16string_view pattern) {
  // Bounds the depth of the parse tree, which the generator walks recursively.
  constexpr size_t kMaxPattern = 4096;
  if (pattern.size() > kMaxPattern) return nullptr;
  std::unique_ptr<Regex> regex(new Regex);
  auto root = Parser(pattern, regex->m_classes).ParseAll();
  if (!root) return nullptr;
  Generator(regex->m_program).Emit(*root);
  regex->m_program.push_back({Instruction::kMatch});
  // A program that opens with kStart cannot match from a later position, so SearchProgram need not
  // restart it. The kMatch just added guarantees that front() exists.
  regex->m_anchoredAtStart = regex->m_program.front().op == Instruction::kStart;
  if (root->kind != Node::kConcat) return regex;
  // [^] [.*] literal [.*] [$]
  const auto& parts = root->children;
  size_t first = 0, last = parts.size();
  bool atStart = first < last && parts[first]->kind == Node::kStart;
  if (atStart) ++first;
  if (first < last && IsAnyRun(*parts[first])) {
    // A leading any-run cancels the anchor: "^.*ab" only asks that the text contain "ab". The
    // trailing run below does the same to "$".
    atStart = false;
    ++first;
  }
  bool atEnd = first < last && parts[last - 1]->kind == Node::kEnd;
  if (atEnd) --last;
  if (first < last && IsAnyRun(*parts[last - 1])) {
    atEnd = false;
    --last;
  }
  std::u16string literal;
  for (size_t i = first; i < last; ++i) {
    if (parts[i]->kind != Node::kChar) return regex;
    literal += parts[i]->character;
  }
  regex->m_literal = std::move(literal);
  // Equality is tested before the empty literal because "^$" must match only an empty text, while
  // "^.*$" has lost its start anchor by now and becomes kAll.
  regex->m_literalShape = atStart && atEnd           ? Literal::kEquals
                          : regex->m_literal.empty() ? Literal::kAll
                          : atStart                  ? Literal::kPrefix
                          : atEnd                    ? Literal::kSuffix
                                                     : Literal::kContains;
  return regex;
}

// Serves UTF-16 and ASCII text alike. The literal was folded by the parser, so only the text side
// is folded here.
template <typename Char>
bool Regex::MatchLiteral(std::basic_string_view<Char> text) const {
  auto sameAt = [&](size_t at) {
    for (size_t i = 0; i < m_literal.size(); ++i)
      if (Fold(static_cast<char16_t>(text[at + i])) != m_literal[i]) return false;
    return true;
  };
  size_t size = m_literal.size();
  switch (m_literalShape) {
    case Literal::kAll:
      return true;
    case Literal::kEquals:
      return text.size() == size && sameAt(0);
    case Literal::kPrefix:
      return text.size() >= size && sameAt(0);
    case Literal::kSuffix:
      // The length test comes first so that the subtraction cannot wrap: ".*srw$" on "a.srw"
      // compares from 5 - 3 = 2.
      return text.size() >= size && sameAt(text.size() - size);
    case Literal::kContains:
      for (size_t at = 0; at + size <= text.size(); ++at)
        if (sameAt(at)) return true;
      return false;
    case Literal::kNone:
      break;
  }
  return false;
}

bool Regex::Search(std::u16string_view text) const {
  return m_literalShape == Literal::kNone ? SearchProgram(text) : MatchLiteral(text);
}

std::optional<bool> Regex::SearchAscii(std::string_view utf8) const {
  if (m_literalShape == Literal::kNone) return std::nullopt;
  if (m_literalShape == Literal::kAll) return true;
  if (!IsAscii(utf8)) return std::nullopt;
  // ASCII stands for the same UTF-16 units.
  return MatchLiteral(utf8);
}

bool Regex::SearchUtf8(std::string_view utf8) const {
  std::optional<bool> quick = SearchAscii(utf8);
  // An empty result means undecided, not false; only then is the text decoded.
  return quick ? *quick : Search(text::FromUtf8(utf8));
}

// Example: "a.c" is 0 a, 1 any, 2 c, 3 match. Over "xabc", 'x' moves no thread, 'a' adds 1, 'b'
// takes 1 to 2, and 'c' takes 2 to 3, which the check at position 4 reports.
bool Regex::SearchProgram(std::u16string_view text) const {
  const size_t size = m_program.size();
  ThreadList current(size), next(size);
  std::vector<int> stack;
  // Follows jumps, splits and anchors from pc at position, adding the threads that wait for a character.
  auto addThread = [&](ThreadList& list, int start, size_t position) {
    stack.push_back(start);
    while (!stack.empty()) {
      int pc = stack.back();
      stack.pop_back();
      // Ends loops that consume nothing, as in "(a*)*", and limits the work at one position to the
      // size of the program.
      if (list.Contains(pc)) continue;
      list.Add(pc);
      const Instruction& in = m_program[pc];
      switch (in.op) {
        case Instruction::kJump:
          stack.push_back(in.x);
          break;
        case Instruction::kSplit:
          stack.push_back(in.y);
          stack.push_back(in.x);
          break;
        case Instruction::kStart:
          if (position == 0) stack.push_back(pc + 1);
          break;
        case Instruction::kEnd:
          if (position == text.size()) stack.push_back(pc + 1);
          break;
        default:
          break;
      }
    }
  };
  addThread(current, 0, 0);
  for (size_t position = 0;; ++position) {
    // Checked before the end of the text, so that a match ending with the last character, or an
    // empty one, still counts.
    for (size_t i = 0; i < current.Count(); ++i)
      if (m_program[current[i]].op == Instruction::kMatch) return true;
    if (position == text.size()) return false;
    char16_t c = text[position];
    char16_t folded = Fold(c);
    next.Clear();
    for (size_t i = 0; i < current.Count(); ++i) {
      int pc = current[i];
      const Instruction& in = m_program[pc];
      // Jumps, splits and anchors also sit in the list but never step, as addThread has already
      // followed them. Classes get the unfolded character because Contains tries both cases
      // itself.
      bool step = (in.op == Instruction::kChar && in.character == folded) || in.op == Instruction::kAny ||
                  (in.op == Instruction::kClass && m_classes[in.x].Contains(c));
      if (step) addThread(next, pc + 1, position + 1);
    }
    // Starting a new attempt at each position lets a match begin anywhere. It also means that only
    // an anchored program can run out of threads below.
    if (!m_anchoredAtStart) addThread(next, 0, position + 1);
    if (next.Count() == 0) return false;
    std::swap(current, next);
  }
}

std::shared_ptr<const Regex> CompiledPattern(std::u16string_view pattern) {
  static std::mutex mutex;
  static std::unordered_map<std::u16string, std::shared_ptr<const Regex>> cache;
  constexpr size_t kMaxCached = 512;
  std::u16string key(pattern);
  {
    std::lock_guard lock(mutex);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
  }
  // Compiled outside the lock, so a long pattern does not hold up other threads. Two threads may
  // compile the same pattern; emplace keeps the first entry, and both results are usable.
  std::shared_ptr<const Regex> compiled = Regex::Compile(pattern);
  std::lock_guard lock(mutex);
  // At 512 entries the whole cache is dropped before the next is added. Callers keep their
  // programs through their own shared pointers. Invalid patterns are cached too, as null, which
  // saves parsing them again.
  if (cache.size() >= kMaxCached) cache.clear();
  cache.emplace(std::move(key), compiled);
  return compiled;
}

}  // namespace shr
