// Decoded readings of the script, keyed by the cursor offset where they
// begin, so that a statement run again does not read its text again, and
// the compiled forms made of them.
//
// Only what the text alone decides is kept: a command name with its table
// entry and where it ends; number terms and expressions as small programs of
// operands and operators; string expressions as lists of terms; array
// references; the comparisons of conditions; the positions jumps lead to; the
// statement that followed a command. What can change while the game runs is
// read when the program runs: variables, array elements and their checks,
// the call stack. Which alias a name is stays kept: aliases are never removed
// or redefined while the script runs, and a name that was no alias ended the
// run with an error. A compiled form makes the same checks, in the same
// order, at the same cursor as the reading, so an error gives the same
// report.
//
// Everything is forgotten when what it took as settled changes: the script
// is loaded again (every initialisation pass, which also builds the label
// table again), the statement loop turns a 【tag】 into [[tag]] (its search for
// the closing 】 may rewrite any later text), or `savedir` starts the label
// log again (jumps and label lines log their label only when first read).
// The compiled forms alone are dropped when the user commands change.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace mrv {

struct CommandEntry;
struct Engine;

// `actual`, most often equal to `guess`, which needs no memory read to be
// known: taken on that guess, which the processor checks later, the work
// that needs the value goes on without waiting for the read of `actual`.
// (The empty asm keeps the compiler from using `actual` for `guess`.)
template <typename T>
[[gnu::always_inline]] inline T Guessed(T actual, T guess) {
  if (actual == guess) [[likely]] {
    asm("" : "+r"(guess));
    return guess;
  }
  return actual;
}

using CommandHandler = void (*)(Engine& e);

// One operand of a number reading, as a tree (VarOf names an inner term).
struct TermCode {
  enum Kind : uint8_t { Const, Alias, Var, VarOf, Array };
  Kind kind = Const;
  int32_t value = 0;  // Const: the value; Var: the variable number (checked)
  int32_t pos = 0;    // VarOf: the cursor after the inner term
  int32_t sub = 0;    // VarOf: the inner term; Alias: the alias entry; Array: its ArrayCode
};

// One item of an expression's postfix order.
struct PostfixItem {
  char op = 0;          // 0: an operand; '+', '-', '*', '/', or 'm' for mod
  int32_t operand = 0;  // op 0: index of the operand in reading order; -1: the 0 of a unary minus
};

// What an operand of a fast pair is: a constant, a variable, or a
// compiled one-index array element (its ArrayCode).
enum class Operand : uint8_t { Const, Var, Element };

// The two sides of a fast pair (the operator between them and what each
// side is are kept beside them: NumberProgram::op).
struct FastSides {
  int32_t left, right;      // each side's constant, variable or ArrayCode
  // Where a side that is a constant or a variable is read (the variable, or
  // the constant kept in cache.constants).
  const int32_t* leftAt;
  const int32_t* rightAt;
};

// The operands of a number's fast kind, as its evaluator reads them: each
// kind (NumberProgram::Kind) reads only its own member.
union FastOperands {
  FastSides sides{};        // Binary, ElementPair
  int32_t value;            // Constant: the value
  int32_t variable;         // Variable: the variable number (checked)
  int32_t element;          // Element: its ArrayCode
  struct {
    int32_t begin, count;   // in cache.flat
  } flat;                   // Flat, Chain
};

// A number term (ReadNumberTerm) or expression (ReadNumberExpr): what its
// reading recorded, and the kind of evaluator that runs it.
struct NumberProgram {
  // Which evaluator runs the program (RunNumberProgram). The first three
  // are the fast kinds: run from their operands alone, unless an access
  // through an alias is traced. Element and ElementPair are fast only in
  // the copies compiled statements keep (FastNumber); the program itself
  // runs its term codes.
  enum Kind : uint8_t {
    Constant,     // a value that never changes (literals, aliases, operators between them)
    Variable,     // one variable: "%n" or "%alias"
    Binary,       // an operator between two constants or variables
    Element,      // one compiled simple array element
    ElementPair,  // an operator between two operands, one at least a compiled simple element
    Flat,         // a plain expression (every operand a constant or a variable) in postfix order
    Chain,        // a plain expression whose operators apply left to right
    Plain,        // a longer plain expression, each operand read when the walk needs it
    Full,         // any other expression: its operands in reading order, then its operators
    Term,         // any other term: its term codes
  };
  // Flat and Chain hold at most this many items.
  static constexpr int32_t kFlatItems = 16;

  Kind kind = Full;
  // Binary, ElementPair: the operator between the sides, and what each is.
  char op = 0;
  Operand leftKind = Operand::Const, rightKind = Operand::Const;
  // An operand is an alias, or a variable named by one: a traced reading
  // runs the term codes, which report it.
  bool viaAlias = false;
  int32_t end = 0;           // the cursor after the reading
  FastOperands fast;         // the operands of its kind
  // What the reading recorded, run in full when accesses are traced or the
  // kind has no evaluator of its own.
  int32_t root = -1;         // a term: its term code
  int32_t operandBegin = 0;  // an expression: its operands' term codes, in reading order
  int32_t operandCount = 0;
  int32_t postfixBegin = 0;  // and its postfix order
  int32_t postfixCount = 0;
};

// One item of a flat expression: an operator (op), or an operand: the
// variable `value` (var), or the constant `value`. In a chain each item
// after the first is an operator with the operand after it.
struct FlatItem {
  char op = 0;
  bool var = false;
  int32_t value = 0;
};

// A NumberProgram's fast kind and operands, copied to where a compiled
// statement runs it. Any kind after ElementPair: run the program itself.
struct FastNumber {
  NumberProgram::Kind kind = NumberProgram::Full;
  char op = 0;
  Operand leftKind = Operand::Const, rightKind = Operand::Const;
  int32_t end = 0;  // the cursor after the reading
  int32_t program = -1;
  FastOperands fast;

  bool RunsProgram() const { return kind > NumberProgram::ElementPair; }
  static FastNumber Of(const NumberProgram& p, int32_t program) {
    return {p.kind, p.op, p.leftKind, p.rightKind, p.end, program, p.fast};
  }
};
// 40 bytes with 64-bit pointers, fewer in the browser's 32-bit build.
static_assert(sizeof(FastNumber) <= 40);

// An array reference "?a[i]...": the number term, then each index with the
// cursor after its "]" (where the reading's checks stop).
struct ArrayCode {
  int32_t number = -1;      // NumberProgram of the array number
  int32_t indexBegin = 0;   // the indices' NumberPrograms, in cache.indices
  int32_t count = 0;
  int32_t end = 0;          // the cursor after the reference and its blanks
  int32_t entry = -1;       // the array entry last found for it (checked before use)
  // One or two indices of fast forms (constants, variables, an operator
  // between them) into an array whose number is a constant: SimpleElement
  // finds it, from the array's elements and largest indices as they were
  // at VariableStore::arraysVersion `version` (0: not found yet).
  bool simple = false;
  uint32_t version = 0;
  uint32_t maxIndex[2] = {};
  int32_t* elements = nullptr;
  FastNumber fastNumber;    // the number and the first indices, copied
  FastNumber fastIndex[2];
};

// One term of a string reading: a literal, a string variable (its number
// given, or read from a number term), or a string alias.
struct StringTermCode {
  enum Kind : uint8_t { Literal, Var, VarOf, Alias };
  Kind kind = Literal;
  int32_t value = 0;  // Literal: index in cache.literals; Var: the variable; VarOf: its number's
                      // NumberProgram (a term); Alias: the alias entry
  int32_t end = 0;    // the cursor after the term and its blanks
  int32_t numberEnd = 0;  // VarOf: the cursor after the number term
};

// A string expression: terms joined with "+". A reading with a file-log or
// label-log term is not kept (the log can change).
struct StringProgram {
  int32_t end = 0;
  int32_t termBegin = 0;  // in cache.stringTerms
  int32_t termCount = 0;
};

// A string variable compared with a literal, as a ConditionCode keeps it.
struct VariableToLiteral {
  int32_t variable;      // the string variable
  int32_t variableEnd;   // the cursor after its term
  int32_t literal;       // in cache.literals
  // A comparison that holds on equal or on unequal strings only, with a
  // literal of at most 8 bytes (shortEquality): the literal's size, and
  // the bytes that tell it from any other string of that size
  // (ShortLiteralKey, script/fast_internal.h), and whether it holds on
  // equal strings.
  uint8_t literalSize;
  bool holdsOnEqual;
  uint32_t key[2];
};

// One comparison of `if` / `notif`, as its reading found it. (Aligned so
// that its size is a power of two: the compiled conditions are indexed on
// every run.)
struct alignas(64) ConditionCode {
  union {
    FastNumber sides[2]{};      // numbers: the sides' fast forms, copied here
    VariableToLiteral strings;  // variableToLiteral: the variable and the literal
  } operands;
  bool strings = false;   // the sides are string expressions
  // A variable against a constant (sides[0].fast.variable,
  // sides[1].fast.value): nothing to run, nothing that can fail.
  bool variableToConstant = false;
  // A string variable against a literal (operands.strings).
  bool variableToLiteral = false;
  bool shortEquality = false;
  uint8_t want = 0;       // outcomes that hold: 1 less, 2 equal, 4 greater
  int32_t left = -1;      // the sides' programs (NumberProgram or StringProgram)
  int32_t right = -1;
  int32_t end = 0;        // the cursor after the comparison
  int32_t lineEnd = 0;    // where a failed condition continues: past the line feed
  // The cursor at the next comparison after "&&" and its blanks; -1: the
  // conditions end here; -2: not read yet.
  int32_t nextAt = -2;
  int32_t next = -1;      // the next comparison's code once read
};
// 128 bytes with 64-bit pointers, fewer in the browser's 32-bit build.
static_assert(sizeof(ConditionCode) <= 128);

struct CommandRef;

// A compiled statement: runs from its compiled form, leaving the cursor and
// the state where a reading of its text would. True when it left the step
// checks alone (see kQuiet, script/command.h).
using CompiledRun = bool (*)(Engine& e, CommandRef& c);

// Which compiled form a CommandRef has: the statement loop runs the
// commonest ones in line (engine/compiled.h), the others through `run`.
enum class Form : uint8_t {
  None,        // no compiled form
  Run,         // only `run`
  // A numeric variable set to, increased by or decreased by a constant, a
  // variable, or a fast pair or element (NumberStore).
  SetConstant, SetVariable, SetFast,
  AddConstant, AddVariable, AddFast,
  SubtractConstant, SubtractVariable, SubtractFast,
  Combine,     // multiplied, divided or reduced modulo by a value's fast form (NumberStore::op)
  SetElement,  // an array element set to a number (ElementStore)
  ForStep,     // a step of the for loop on top
  Jump,        // to a kept position (Jump)
  Subroutine,  // a call of the subroutine at a kept position (Jump)
  Return,      // back through the gosub frame on top
  WhenAll,     // the line goes on when every condition holds (Conditions)
  WhenNone,    // the line goes on when no condition holds (Conditions)
};

// The operands of the compiled forms, a record each (CommandRef's union):
// a form reads only its own record, which its compiler fills.

// A numeric variable changed by a value: mov, add, sub, mul, div, mod, inc
// and dec on "%n".
struct NumberStore {
  char op;            // '=', '+', '-', '*', '/' or 'm'
  int32_t variable;   // the variable changed
  int32_t program;    // the value's NumberProgram (-1: inc, dec)
  // A value of a constant: the constant (inc, dec: 1); of a variable: that
  // variable.
  int32_t source;
  int32_t argsEnd;    // the cursor after the arguments
  FastNumber value;   // the value's fast form
};

// mov $n / add $n: op '=' or '+' on string variable `variable` with the
// string program `program`.
struct StringStore {
  char op;
  int32_t variable;
  int32_t program;
  int32_t argsEnd;
};

// mov ?a[...], number: the reference's ArrayCode, the number's fast form.
struct ElementStore {
  int32_t array;
  FastNumber value;
};

// goto and break: the position jumped to; gosub and a user command's call:
// also the position it returns to.
struct Jump {
  int32_t target;
  int32_t back;
};

// if and notif: the first condition's code, kept by the reading (-1: none
// yet).
struct Conditions {
  int32_t first = -1;
};

// tablegoto: the entry the last reading took when it was written as
// "*label" (-1: not), the number's program and its fast form, the target
// positions of the entries taken so far in cache.tables[table].
struct TableJump {
  int32_t taken;
  int32_t program;
  int32_t table;
  FastNumber value;
};

// len and atoi: numeric variable `variable`, the string program.
struct StringToNumber {
  int32_t variable;
  int32_t program;
};

// mid: string variable `variable`, the string program, the number programs
// of the start and the length.
struct Mid {
  int32_t variable;
  int32_t string;
  int32_t start;
  int32_t length;
};

// cmp: numeric variable `variable`, the two string programs.
struct CompareTwo {
  int32_t variable;
  int32_t left;
  int32_t right;
};

// getparam: `count` targets, each a kind and a literal variable, in
// cache.params from `first`; the arguments end at argsEnd.
struct Params {
  int32_t first;
  int32_t count;
  int32_t argsEnd;
};

// Where the statement loop goes after a command that left the cursor at
// `from`: the command `to`, the steps before it having nothing to do
// (separators, comments and labels; they were marked read in the read
// flags StatementCache::linkMarks names).
struct Successor {
  int32_t from = -1;
  CommandRef* to = nullptr;
};

// A command name read by the statement loop, and its compiled form.
struct CommandRef {
  // The compiled form: null while there is none, or while the name's
  // meaning may have changed (StatementCache::ForgetCompiled).
  CompiledRun run = nullptr;
  Form form = Form::None;
  int32_t end = 0;                     // the cursor after the name and its blanks
  static constexpr int kSuccessors = 4;
  Successor next[kSuccessors];         // the statements that followed it
  // The compiled form's operands: the record of its command.
  union Operands {
    Operands() : conditions{} {}
    Conditions conditions;
    NumberStore store;
    StringStore stringStore;
    ElementStore elementStore;
    Jump jump;
    TableJump table;
    StringToNumber stringToNumber;
    Mid mid;
    CompareTwo compare;
    Params params;
  } operands;

  int32_t start = 0;                   // where the name begins
  std::string name;                    // lower case, as the token reader gives it
  const CommandEntry* entry = nullptr; // the built-in of that name (without a leading "_")
  bool underscore = false;             // the name begins with "_": built-ins only
  bool keepsStepChecks = false;        // the built-in leaves the step checks alone (dispatch.cpp)
  bool isUser = false;                 // a user command (valid for userVersion)
  uint32_t userVersion = 0;            // Engine::userCommandsVersion when isUser was found
  // The handler to call at once in the game [0] and define [1] phase while
  // userVersion holds and nothing else is pending; null: the full dispatch.
  CommandHandler direct[2] = {nullptr, nullptr};

  void Compile(CompiledRun r, Form f = Form::Run) {
    run = r;
    form = f;
  }
  Successor* Follow(int32_t from) {
    if (next[0].from == from) [[likely]] return &next[0];
    return FollowOther(from);
  }
  Successor* FollowOther(int32_t from) {
    for (int k = 1; k < kSuccessors; ++k)
      if (next[k].from == from) return &next[k];
    return nullptr;
  }
  // Remembers a successor (the first ones stay; one more replaces the last).
  Successor& Link(int32_t from) {
    if (Successor* s = Follow(from)) return *s;
    int k = 0;
    while (k < kSuccessors - 1 && next[k].to) ++k;
    Successor& s = next[k];
    s = Successor{};
    s.from = from;
    return s;
  }
};

// The CommandRefs, in blocks that stay in place as the list grows: commands
// made one after another lie side by side, so the statement loop can guess
// that a command's successor is the one made next to it.
class CommandList {
 public:
  static constexpr size_t kBlock = 64;
  CommandRef& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  size_t size() const { return size_; }
  CommandRef& Add(CommandRef&& c) {
    if (size_ % kBlock == 0) blocks_.push_back(std::make_unique<CommandRef[]>(kBlock));
    CommandRef& slot = blocks_.back()[size_++ % kBlock];
    slot = std::move(c);
    return slot;
  }
  template <typename F>
  void ForEach(F f) {
    for (size_t i = 0; i < size_; ++i) f((*this)[i]);
  }

 private:
  std::vector<std::unique_ptr<CommandRef[]>> blocks_;
  size_t size_ = 0;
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
    int32_t str = -1;      // StringProgram of a string expression
    int32_t array = -1;    // ArrayCode of an array reference a command stores into
  };
  OffsetMap at;                        // offset -> node index, or kSeen
  std::vector<Node> nodes;
  CommandList commands;
  std::vector<NumberProgram> programs;
  std::vector<TermCode> terms;
  std::vector<int32_t> operands;
  std::vector<PostfixItem> postfix;
  std::vector<FlatItem> flat;
  std::deque<int32_t> constants;       // the constant operands of fast pairs (they stay in place)
  std::vector<ArrayCode> arrays;
  std::vector<int32_t> indices;        // NumberPrograms of array indices
  std::vector<StringProgram> strings;
  std::vector<StringTermCode> stringTerms;
  std::vector<std::string> literals;
  std::vector<ConditionCode> conditions;
  std::vector<int32_t> params;         // getparam's targets: variable << 8 | kind ('%', '$', 'i', 's')
  std::vector<std::vector<int32_t>> tables;  // tablegoto's target positions by entry (-1: not taken yet)
  std::string scratch, scratch2;       // scratch: string expressions' values
  CommandRef* running = nullptr;       // the CommandRef whose handler runs, or null
  // The read flags every successor's steps were marked in (null: none).
  const uint8_t* linkMarks = nullptr;
  // Readings are kept: a script was loaded (Reset), and no statement runs
  // for its first time. Text given by other means keeps nothing.
  bool recording = false;

  // Forgets everything, for a newly loaded script.
  void Reset();
  // Forgets every reading, keeping whether readings are kept: the text or
  // something a compiled form took as settled changed.
  void Forget();
  // The user commands changed: every command name is looked up again.
  void ForgetCompiled();
  // Steps are marked in other read flags (`marks`, null: none) from now on:
  // every successor is found again, its steps marked.
  void ForgetLinks(const uint8_t* marks);

  int32_t CommandAt(int32_t offset) const { return Get(offset, &Node::command); }
  int32_t TermAt(int32_t offset) const { return Get(offset, &Node::term); }
  int32_t ExprAt(int32_t offset) const { return Get(offset, &Node::expr); }
  int32_t StringAt(int32_t offset) const { return Get(offset, &Node::str); }
  int32_t ArrayAt(int32_t offset) const { return Get(offset, &Node::array); }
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
