// Decoded readings of the script, keyed by the cursor offset where they
// begin, so that a statement run again does not read its text again.
//
// Only what the text alone decides is kept: a command name with its table
// entry and where it ends; a number term or expression as a small program of
// operands and operators. What can change while the game runs is read when
// the program runs: variables, array elements and their checks, the list of
// user commands. Which alias a name is stays kept: aliases are never removed
// or redefined while the script runs, and a name that was no alias ended the
// run with an error.
//
// The text itself changes only in two ways: the whole script is loaded again
// (every initialisation pass resets the cache), and the statement loop turns a
// 【tag】 into [[tag]]. That rewrite touches two-byte characters only, and no
// cached reading contains one (names and number readings are ASCII), so the
// rewrite leaves every entry valid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mrv {

struct CommandEntry;
struct Engine;
using CommandHandler = void (*)(Engine& e);

// One operand of a number reading, as a tree (VarOf names an inner term).
struct TermCode {
  enum Kind : uint8_t { Const, Alias, Var, VarOf, Array };
  Kind kind = Const;
  int32_t value = 0;  // Const: the value; Var: the variable number (checked)
  int32_t pos = 0;    // VarOf: the cursor after the inner term; Array: the offset after "?"
  int32_t sub = 0;    // VarOf: the inner term; Alias: the alias entry
};

// One item of an expression's postfix order.
struct PostfixItem {
  char op = 0;          // 0: an operand; '+', '-', '*', '/', or 'm' for mod
  int32_t operand = 0;  // op 0: index of the operand in reading order; -1: the 0 of a unary minus
};

// A number term (ReadNumberTerm) or expression (ReadNumberExpr).
struct NumberProgram {
  enum Fast : uint8_t { None, Constant, Variable };
  int32_t end = 0;            // the cursor after the reading
  Fast fast = None;           // a constant, or one variable of a checked number
  int32_t fastValue = 0;      // the constant or the variable number
  int32_t root = -1;          // a term: its term code
  int32_t operandBegin = 0;   // an expression: its operands' term codes, in reading order
  int32_t operandCount = 0;
  int32_t postfixBegin = 0;   // and its postfix order
  int32_t postfixCount = 0;
};

// A command name read by the statement loop.
struct CommandRef {
  std::string name;                    // lower case, as the token reader gives it
  int32_t end = 0;                     // the cursor after the name and its blanks
  const CommandEntry* entry = nullptr; // the built-in of that name (without a leading "_")
  bool underscore = false;             // the name begins with "_": built-ins only
  bool keepsStepChecks = false;        // the built-in leaves the step checks alone (dispatch.cpp)
  bool isUser = false;                 // a user command (valid for userVersion)
  uint32_t userVersion = 0;            // Engine::userCommandsVersion when isUser was found
  // The handler to call at once in the game [0] and define [1] phase while
  // userVersion holds and nothing else is pending; null: the full dispatch.
  CommandHandler direct[2] = {nullptr, nullptr};
  // A numeric store ("%n" written as a literal number, then ", number"
  // unless it is inc or dec) keeps its decoded arguments for the next runs.
  char storeOp = 0;            // 0: none; '=', '+', '-', '*', '/', 'm' (mod), 'i' (inc), 'd' (dec)
  int32_t storeVar = 0;        // n
  int32_t storeValue = -1;     // the number's NumberProgram; -1 for inc and dec
  int32_t storeEnd = 0;        // the cursor after the arguments
  // The statement that follows when the command leaves the cursor at
  // succFrom: the bytes succFrom .. succAt - 1 are separators and succAt
  // begins the command `succ` (a CommandRef index). -1: not known yet.
  int32_t succFrom = -1;
  int32_t succAt = 0;
  int32_t succ = -1;
};

// Script offsets mapped to numbers, in a table that grows with the offsets
// entered, not with the script (open addressing, linear probing).
class OffsetMap {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  void Clear();
  // The number of an offset; kNone when it has none.
  uint32_t Find(int32_t offset) const {
    if (slots_.empty()) return kNone;
    const uint32_t key = static_cast<uint32_t>(offset) + 1;
    for (uint32_t i = Home(key);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.key == key) return s.value;
      if (s.key == 0) return kNone;
    }
  }
  // The number of an offset, to set; kNone when the offset is new.
  uint32_t& Insert(int32_t offset);
  size_t Size() const { return used_; }

 private:
  struct Slot {
    uint32_t key;    // offset + 1; 0: empty
    uint32_t value;
  };
  uint32_t Home(uint32_t key) const { return (key * 0x9E3779B1u) >> shift_ & mask_; }
  void Grow();
  std::vector<Slot> slots_;
  uint32_t used_ = 0, mask_ = 0, shift_ = 0;
};

// Statements run once cost only their offset: a statement keeps its decoded
// readings from its second run on (a script read once, as most of a story
// is, keeps no readings; a loop decodes on its second pass).
struct StatementCache {
  struct Node {
    int32_t command = -1;  // CommandRef index
    int32_t term = -1;     // NumberProgram of a term
    int32_t expr = -1;     // NumberProgram of an expression
  };
  OffsetMap at;                        // offset -> node index, or kSeen
  std::vector<Node> nodes;
  std::vector<CommandRef> commands;
  std::vector<NumberProgram> programs;
  std::vector<TermCode> terms;
  std::vector<int32_t> operands;
  std::vector<PostfixItem> postfix;
  std::vector<int32_t> values;         // scratch: operand values of running programs
  std::vector<int32_t> stack;          // scratch: the postfix evaluation stack
  int32_t running = -1;                // the CommandRef whose handler runs, or -1
  // Readings are kept: a script was loaded (Reset), and no statement runs
  // for its first time. Text given by other means keeps nothing.
  bool recording = false;

  // Forgets everything, for a newly loaded script.
  void Reset();

  int32_t CommandAt(int32_t offset) const { return Get(offset, &Node::command); }
  int32_t TermAt(int32_t offset) const { return Get(offset, &Node::term); }
  int32_t ExprAt(int32_t offset) const { return Get(offset, &Node::expr); }
  // Remember a reading at an offset.
  void Put(int32_t offset, int32_t Node::*field, int32_t index);
  // Marks a statement's offset as run; true when it was run before.
  bool RunBefore(int32_t offset);

 private:
  static constexpr uint32_t kSeen = OffsetMap::kNone - 1;  // run once, nothing kept
  int32_t Get(int32_t offset, int32_t Node::*field) const {
    uint32_t s = at.Find(offset);
    return s < kSeen ? nodes[s].*field : -1;
  }
};

// Readings made while it lives are not kept: the statement loop runs a
// statement met for the first time under one.
class FirstReading {
 public:
  explicit FirstReading(StatementCache& cache) : cache_(cache), was_(cache.recording) {
    cache.recording = false;
  }
  ~FirstReading() { cache_.recording = was_; }
  FirstReading(const FirstReading&) = delete;
  FirstReading& operator=(const FirstReading&) = delete;

 private:
  StatementCache& cache_;
  bool was_;
};

}  // namespace mrv
