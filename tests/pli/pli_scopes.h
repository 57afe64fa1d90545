// The block and label pass: what the statements of one external procedure declare and use,
// block by block, and the checks that need the whole procedure: names declared once in a block,
// GO TO targets, remote formats and label lists that name known labels, references that agree
// with what the name was declared as, and the attributes a parameter may have.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pli_check.h"

namespace fort2pli::pli {

// Whether `word` is in the table `list`.
template <std::size_t N>
bool among(const std::string_view (&list)[N], const std::string& word) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// Where a statement stands, for its problems.
struct Site {
  int line = 0;
  std::string text;
};

// How one bound, length or precision was written.
enum class Form { kNone, kStar, kUnsigned, kSigned, kExpression };

struct Declaration {
  std::string name;
  Site site;
  std::vector<Form> bounds;         // one a dimension: its less constant bound
  std::set<std::string> attributes;  // the keywords, abbreviations written out
  Form length = Form::kNone;         // of BIT or CHARACTER
};

// What an operand or argument was, as far as the checks care.
struct Shape {
  Form form = Form::kExpression;
  std::string name;  // a name alone, not subscripted
  std::string reference;  // the name of a reference, subscripted or not: a variable, say
};

enum class UseKind {
  kGoTo,        // GO TO name[(subscripts)]
  kRemote,      // R(name) in a format list
  kLabelList,   // a label constant in INITIAL or in LABEL (...)
  kCall,        // CALL name
  kFile,        // FILE (name) or an ON condition's file
  kReference,   // name (arguments) in an expression
  kTarget,      // a variable that receives a value: assignment, GET, DO
  kLabelValue,  // target = label constant
};

struct Use {
  UseKind kind;
  std::string name;
  int args = -1;  // -1: no parenthesised list
  std::vector<Shape> shapes;
  std::string value;  // kLabelValue: the name assigned
  Site site;
  std::vector<int> groups;  // the repetitive DO groups around it
};

enum class NameKind { kLabel, kFormat, kEntry, kDeclared };

struct Name {
  NameKind kind = NameKind::kDeclared;
  int dims = 0;
  bool label = false, entry = false, file = false;
  bool string = false;  // declared CHARACTER or BIT
  std::vector<int> groups;  // labels: the repetitive DO groups the statement is in
  int block = 0;
};

class Scopes {
 public:
  explicit Scopes(std::vector<PliProblem>& problems) : problems_(problems) {}

  bool outside() const { return current_ < 0; }
  // An external procedure, or a procedure or begin block inside the current one. `on_unit`:
  // the begin block of an ON statement.
  void open_procedure(bool main);
  void open_begin(bool on_unit);
  void close_block();  // the external procedure's close runs the checks
  void open_group(bool repetitive);
  void close_group();

  bool in_repetitive_group() const;
  bool in_begin_block() const;
  bool main_procedure() const;  // the procedure around the current statement
  bool in_on_unit() const;       // of a begin block that is an ON-unit (no procedure between)

  // Names explicitly declared in the current block. An entry name (of the PROCEDURE statement
  // or an ENTRY statement) belongs to the block around the innermost procedure; for an external
  // procedure, to its own scope of external names.
  void label(const std::string& name, const Site& site, bool format);
  void entry_name(const std::string& name, const Site& site);
  void declare(const Declaration& d);
  void parameter(const std::string& name, const Site& site);
  void use(Use u);

  std::size_t mark() const;
  void rollback(std::size_t mark);

 private:
  struct Block {
    int parent = -1;
    bool procedure = true, main = false, on_unit = false;
    std::size_t group_base = 0;
    std::map<std::string, Name> names;
    std::map<std::string, Site> parameters;
    std::vector<Declaration> declarations;
    std::vector<Use> uses;
  };

  void open(Block b);
  void define(int block, const std::string& name, Name n, const Site& site);
  std::vector<int> repetitive_path() const;
  std::optional<Name> find(int block, const std::string& name) const;
  void problem(const Site& site, std::string message);

  void check_procedure();
  void check_declaration(const Block& b, const Declaration& d);
  void check_use(int block, const Use& u);
  void check_goto(const Use& u, const std::optional<Name>& n);
  void check_remote(int block, const Use& u, const std::optional<Name>& n);
  void check_subscripts(const Use& u, const Name& n);
  void check_reference(int block, const Use& u, const std::optional<Name>& n);
  void check_builtin(int block, const Use& u);
  void check_target(int block, const Use& u, const std::optional<Name>& n);
  void check_pseudo_variable(int block, const Use& u);

  std::vector<PliProblem>& problems_;
  std::vector<Block> blocks_;  // of the external procedure being read; 0 holds its entry names
  int current_ = -1;
  std::vector<int> groups_;  // open DO groups: an id when repetitive, else -1
  int next_group_ = 0;
};

}  // namespace fort2pli::pli
