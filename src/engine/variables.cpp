/*
 * Holds the rules for script variables: which numbers are valid, how values are clamped, how
 * arrays are declared and indexed, and how aliases are found. An array access goes in two steps:
 * ReadArrayRef parses and checks the indices at the script cursor, then GetElement or SetElement
 * turns them into an offset in the array's flat storage. Clamping is not automatic; code that
 * writes a number calls ApplyLimits afterwards, as the for and next commands do. Errors go through
 * ErrorReport, which does not return.
 */
#include "engine/variables.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/error.h"
#include "engine/reader.h"
#include "engine/sjis.h"

namespace mrv {

VariableStore::VariableStore() { ResetLimits(); }

// Clears the variables below border only; those from border upwards keep their values. The clamp
// keeps the loop inside the arrays whatever border holds.
void VariableStore::ClearLocals() {
  int b = std::clamp(border, 0, limits::kVariables);
  for (int i = 0; i < b; ++i) {
    num[i] = 0;
    str[i].clear();
  }
}

// An upper bound of -1 marks a variable as unlimited; the limited list must be emptied along with
// it, as ApplyLimits looks only at that list.
void VariableStore::ResetLimits() {
  std::fill(std::begin(lower), std::end(lower), -1);
  std::fill(std::begin(upper), std::end(upper), -1);
  limited.clear();
}

// n is used as an index unchecked, so it must already be a valid variable number. The current
// value is not clamped until the next ApplyLimits.
void VariableStore::SetLimit(int n, int32_t lo, int32_t hi) {
  lower[n] = lo;
  upper[n] = hi;
  auto it = std::find(limited.begin(), limited.end(), n);
  // Keeps each limited variable in the list once: new bounds for a listed one change only the
  // arrays, and hi == -1 takes it off.
  if (hi != -1 && it == limited.end()) limited.push_back(n);
  if (hi == -1 && it != limited.end()) limited.erase(it);
}

void VariableStore::ApplyLimits() {
  for (int n : limited) {
    // The lower bound is applied last, so it wins if the bounds cross: with 10 to 5, a value of 7
    // becomes 5, then 10.
    if (num[n] > upper[n]) num[n] = upper[n];
    if (num[n] < lower[n]) num[n] = lower[n];
  }
}

// The index maps a name to its position in numAliases; the match is exact, and an undefined name
// gives null.
const NumericAlias* VariableStore::FindNumericAlias(std::string_view name) const {
  auto it = numAliasIndex.find(std::string(name));
  return it == numAliasIndex.end() ? nullptr : &numAliases[static_cast<size_t>(it->second)];
}

const StringAlias* VariableStore::FindStringAlias(std::string_view name) const {
  auto it = strAliasIndex.find(std::string(name));
  return it == strAliasIndex.end() ? nullptr : &strAliases[static_cast<size_t>(it->second)];
}

int CheckVariableNumber(Engine& e, int32_t n) {
  if (n < 0 || n >= limits::kVariables)
    ErrorReport(e, "エラー", Format("変数番号%dは範囲外です（0～%d）。", n, limits::kVariables - 1));
  return n;
}

static ArrayEntry* FindArray(Engine& e, int32_t number) {
  for (auto& a : e.vars.arrays)
    if (a.number == number) return &a;
  return nullptr;
}

// Reads an array number and its bracketed indices. For Declare they are sizes to come, so no array
// is looked up and DeclareArray checks for negatives; otherwise the array must exist and each
// index must lie in 0 to its declared maximum.
ArrayRef ReadArrayRef(Engine& e, ArrayRefMode mode) {
  ArrayRef ref;
  ref.number = ReadNumberTerm(e);
  SkipBlanks(e);
  while (e.Cur() == '[') {
    ++e.cursor;
    int32_t v = ReadNumberExpr(e);
    SkipBlanks(e);
    if (e.Cur() != ']') ErrorReport(e, "エラー", "配列変数指定が間違っています。");
    ++e.cursor;
    if (ref.count > limits::kArrayDims)
      ErrorReport(e, "エラー", "配列の添字指定が間違っています。");
    ref.index[ref.count++] = v;
  }
  if (mode == ArrayRefMode::Declare) {
    if (ref.count > limits::kArrayDims)
      ErrorReport(e, "エラー", Format("配列の次元は%d次元までです。", limits::kArrayDims));
    return ref;
  }
  ArrayEntry* a = FindArray(e, ref.number);
  // CheckRow wants one index fewer, naming a whole row: a two-dimensional array takes [i] there
  // and [i][j] otherwise.
  int want = a ? a->dimensionCount - (mode == ArrayRefMode::CheckRow ? 1 : 0) : -1;
  if (!a || ref.count != want) ErrorReport(e, "エラー", "配列の添字指定が間違っています。");
  for (int d = 0; d < ref.count; ++d) {
    if (ref.index[d] < 0) ErrorReport(e, "エラー", "配列の添字指定が間違っています。");
    if (ref.index[d] > a->maxIndex[d])
      ErrorReport(e, "エラー",
                  Format("配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）",
                         d + 1, a->maxIndex[d], ref.index[d]));
  }
  return ref;
}

// The last index varies fastest, and missing trailing indices count as 0. With maxima 3 and 4,
// [2][1] is 2 * 5 + 1 = 11, and the row [2] starts at 10.
static int64_t Offset(const ArrayEntry& a, const ArrayRef& ref) {
  int64_t off = 0;
  for (int d = 0; d < a.dimensionCount; ++d)
    off = off * (a.maxIndex[d] + 1) + (d < ref.count ? ref.index[d] : 0);
  return off;
}

// The offset is not checked here, so ref must have passed the checks of ReadArrayRef.
int32_t GetElement(Engine& e, const ArrayRef& ref) {
  ArrayEntry* a = FindArray(e, ref.number);
  if (!a) ErrorReport(e, "エラー", "未宣言の配列変数を使いました。");
  return a->elements[static_cast<size_t>(Offset(*a, ref))];
}

void SetElement(Engine& e, const ArrayRef& ref, int32_t value) {
  ArrayEntry* a = FindArray(e, ref.number);
  if (!a) ErrorReport(e, "エラー", "未宣言の配列変数を使いました。");
  a->elements[static_cast<size_t>(Offset(*a, ref))] = value;
}

void DeclareArray(Engine& e, const ArrayRef& ref) {
  if (FindArray(e, ref.number)) ErrorReport(e, "エラー", "配列変数の二重宣言です。");
  if (static_cast<int>(e.vars.arrays.size()) >= limits::kArrays)
    ErrorReport(e, "エラー", Format("配列変数が多すぎます（最大%d個）。", limits::kArrays));
  ArrayEntry a;
  a.number = ref.number;
  a.dimensionCount = ref.count;
  int64_t count = 1;
  for (int d = 0; d < ref.count; ++d) {
    if (ref.index[d] < 0) ErrorReport(e, "エラー", "配列の添字指定が間違っています。");
    a.maxIndex[d] = ref.index[d];
    // The declared value is the highest index, not the size: [3][4] makes 4 * 5 = 20 elements.
    // Testing the limit after each factor also keeps the 64-bit product from overflowing.
    count *= static_cast<int64_t>(ref.index[d]) + 1;
    // 64 Mi elements (256 MiB) is far beyond any game; refuse rather than exhaust memory.
    if (count > (int64_t{1} << 26))
      ErrorReport(e, "エラー", "配列変数が大きすぎます。");
  }
  a.elementCount = count;
  a.elements.assign(static_cast<size_t>(count), 0);
  // Saved games store the elements of all arrays end to end in this order, without array numbers,
  // so changing the order would load values into the wrong arrays.
  e.vars.arrays.push_back(std::move(a));
}

void DefineNumericAlias(Engine& e, const std::string& name, int32_t value) {
  VariableStore& v = e.vars;
  if (v.numAliasIndex.count(name))
    ErrorReport(e, "エラー",
                Format("数字エイリアス%sが二重定義されています。", SjisToUtf8(name).c_str()));
  if (static_cast<int>(v.numAliases.size()) >= limits::kAliases)
    ErrorReport(e, "エラー", "数字エイリアスが多すぎます。");
  // The size before the push is the new entry's position, so the index must be filled first.
  v.numAliasIndex.emplace(name, static_cast<int>(v.numAliases.size()));
  v.numAliases.push_back({name, value});
}

// Follows the same rules as numeric aliases but in its own tables, so one name may exist as both
// kinds.
void DefineStringAlias(Engine& e, const std::string& name, const std::string& value) {
  VariableStore& v = e.vars;
  if (v.strAliasIndex.count(name))
    ErrorReport(e, "エラー",
                Format("文字列エイリアス%sが二重定義されています。", SjisToUtf8(name).c_str()));
  if (static_cast<int>(v.strAliases.size()) >= limits::kAliases)
    ErrorReport(e, "エラー", "文字列エイリアスが多すぎます。");
  v.strAliasIndex.emplace(name, static_cast<int>(v.strAliases.size()));
  v.strAliases.push_back({name, value});
}

}  // namespace mrv
