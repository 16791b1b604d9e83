// The variable store: numeric and string variables, arrays, aliases and
// value limits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/limits.h"
#include "script/names.h"

namespace mrv {

struct Engine;
struct ArrayCode;

struct ArrayEntry {
  int32_t number = 0;                          // as written after "?"
  int dimensionCount = 0;                      // 0 .. 20
  int32_t maxIndex[limits::kArrayDims] = {};   // largest index of each dimension
  int64_t elementCount = 1;                    // product of (maxIndex + 1)
  std::vector<int32_t> elements;               // row-major, last index fastest
};

struct NumericAlias { std::string name; int32_t value; };
struct StringAlias { std::string name; std::string value; };

struct VariableStore {
  int32_t num[limits::kVariables] = {};        // numeric variables
  std::string str[limits::kVariables];         // string variables (CP932)
  int border = limits::kDefaultGlobalBorder;   // variables >= border are global
  int32_t lower[limits::kVariables];           // lower limit of each numeric variable
  int32_t upper[limits::kVariables];           // upper limit; -1: no limits
  std::vector<int> limited;                    // variables whose upper limit is not -1
  bool anyLimited = false;                     // !limited.empty(), for the compiled stores
  std::vector<ArrayEntry> arrays;              // in declaration order
  std::unordered_map<int32_t, int> arrayIndex; // array number -> arrays entry
  int64_t arrayElements = 0;                   // elements of all declared arrays
  uint32_t arraysVersion = 1;                  // changes whenever an array is declared or cleared
  std::vector<NumericAlias> numAliases;        // in definition order
  std::vector<StringAlias> strAliases;         // in definition order
  NameIndex numAliasIndex;                     // name -> numAliases entry
  NameIndex strAliasIndex;                     // name -> strAliases entry

  VariableStore();
  // Numeric variables below the border := 0, string variables := empty.
  void ClearLocals();
  // Every variable loses its limits.
  void ResetLimits();
  // Limits variable n to lo .. hi; hi == -1 removes its limits.
  void SetLimit(int n, int32_t lo, int32_t hi);
  // Clamps every limited variable into its range (above the upper limit
  // first, then below the lower). Only the limited variables are visited.
  void ApplyLimits() {
    if (!limited.empty()) ClampLimited();
  }
  // No arrays and no aliases (the start of an initialisation pass).
  void ClearArrays();
  void ClearAliases();
  const ArrayEntry* FindArray(int32_t number) const;
  ArrayEntry* FindArray(int32_t number);
  const NumericAlias* FindNumericAlias(std::string_view name) const;
  const StringAlias* FindStringAlias(std::string_view name) const;

 private:
  void ClampLimited();
};

// How ReadArrayRef checks what it read: every index (Check), all but the
// last (CheckRow, for movl), or none (Declare: the indices are maxima).
enum class ArrayRefMode { Check, CheckRow, Declare };

struct ArrayRef {
  int32_t number = 0;
  int count = 0;                                // indices read
  int32_t index[limits::kArrayDims + 1] = {};   // one more, to see a 21st dimension
};

// Reads the part after "?": the array number and its bracketed indices, and
// checks them against the declaration as `mode` says.
// With `code`, a reference read while readings are kept is also compiled
// into it (code->number stays -1 when it cannot be).
ArrayRef ReadArrayRef(Engine& e, ArrayRefMode mode, ArrayCode* code = nullptr);
namespace detail {
int32_t* ElementOfSlow(Engine& e, ArrayCode& code);
// Finds the array of a simple reference again; false when it is not one of
// one dimension (the full path then reports).
bool BindSimpleArray(Engine& e, ArrayCode& code);
}  // namespace detail

int32_t GetElement(Engine& e, const ArrayRef& ref);
void SetElement(Engine& e, const ArrayRef& ref, int32_t value);
// movl: stores values[0 .. k] into the last dimension of the row `ref` names.
void SetRow(Engine& e, const ArrayRef& ref, const std::vector<int32_t>& values);
void DeclareArray(Engine& e, const ArrayRef& ref);

// Checks a variable number read by a script; an error outside 0..4095.
[[noreturn]] void VariableNumberError(Engine& e, int32_t n);
inline int CheckVariableNumber(Engine& e, int32_t n) {
  if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(limits::kVariables)) VariableNumberError(e, n);
  return n;
}

}  // namespace mrv
