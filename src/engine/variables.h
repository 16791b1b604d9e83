// The variable store: numeric and string variables, arrays, aliases and
// value limits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/limits.h"

namespace mrv {

struct Engine;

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
  std::vector<ArrayEntry> arrays;              // in declaration order
  std::vector<NumericAlias> numAliases;        // in definition order
  std::vector<StringAlias> strAliases;         // in definition order
  std::unordered_map<std::string, int> numAliasIndex;  // name -> numAliases entry
  std::unordered_map<std::string, int> strAliasIndex;  // name -> strAliases entry

  VariableStore();
  void ClearLocals();
  void ResetLimits();
  void SetLimit(int n, int32_t lo, int32_t hi);
  // Clamps every limited variable into its range.
  void ApplyLimits();
  const NumericAlias* FindNumericAlias(std::string_view name) const;
  const StringAlias* FindStringAlias(std::string_view name) const;
};

// How ReadArrayRef checks what it read.
enum class ArrayRefMode { Check, CheckRow, Declare };

struct ArrayRef {
  int32_t number = 0;
  int count = 0;                                // indices read
  int32_t index[limits::kArrayDims + 1] = {};
};

// Reads the part after "?": the array number and its bracketed indices.
ArrayRef ReadArrayRef(Engine& e, ArrayRefMode mode);
int32_t GetElement(Engine& e, const ArrayRef& ref);
void SetElement(Engine& e, const ArrayRef& ref, int32_t value);
void DeclareArray(Engine& e, const ArrayRef& ref);
void DefineNumericAlias(Engine& e, const std::string& name, int32_t value);
void DefineStringAlias(Engine& e, const std::string& name, const std::string& value);

// Checks a variable number read by a script; an error outside 0..4095.
int CheckVariableNumber(Engine& e, int32_t n);

}  // namespace mrv
