/* Shape geometry: the text rectangles of preset shapes and, for C++ callers,
 * the shape-guide formula engine that computes them. */
#ifndef QV_OA12_GEOMETRY_H
#define QV_OA12_GEOMETRY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A rectangle; in: the shape box, out: the text rectangle, in the same units. */
typedef struct GDIRECTtag {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} GDIRECTtag;

/* One adjust value; Oa12DetermineTextRectangle takes eight, for adj1 to adj8. */
typedef struct SOADJUSTVALtag {
  uint16_t present; /* nonzero: value replaces the preset's default */
  int32_t value;    /* 100000ths for proportions, 60000ths of a degree for angles */
} SOADJUSTVALtag;

/* Replaces the box in rect by the text rectangle of preset presetId (1 to 187),
 * turned about the box centre for a rotation of 90, 180 or 270 degrees. Ids that
 * are no preset, presets whose text area is the whole box, boxes without width or
 * height and mode 1 give the whole box; edges beyond the 32-bit range saturate.
 * adjust may be null (all defaults); the fourth argument is unused. */
void Oa12DetermineTextRectangle(int presetId, int rotation, uint16_t mode, uint32_t ignored, SOADJUSTVALtag *adjust,
                                GDIRECTtag *rect);

#ifdef __cplusplus
}

static_assert(sizeof(GDIRECTtag) == 16, "GDIRECTtag is four 32-bit edges");
static_assert(sizeof(SOADJUSTVALtag) == 8, "SOADJUSTVALtag is a 16-bit flag and an aligned 32-bit value");
static_assert(offsetof(SOADJUSTVALtag, value) == 4, "SOADJUSTVALtag value offset");

#include <iosfwd>
#include <list>
#include <memory>
#include <string>
#include <vector>

/* The shape-guide engine: guides are named formulas over numbers, earlier guides
 * and box-derived built-ins (w, h, hc, ss, cd4, ...). Angles are in 60000ths of a
 * degree. Tracing and dumps go to the standard output, diagnostics to the standard
 * error. Out-of-memory surfaces as std::bad_alloc. */
namespace gd {

class gdShapeGuideFactory;

double r2d(double radians);
double d2r(double angle);

class gdShapeGuide {
 public:
  gdShapeGuide(gdShapeGuideFactory *factory, const std::string &name, const std::string &kind);
  virtual ~gdShapeGuide();
  gdShapeGuide(const gdShapeGuide &) = delete;
  gdShapeGuide &operator=(const gdShapeGuide &) = delete;

  virtual void serialize(std::ostream &os, int depth) const;
  virtual void xml(std::ostream &os) const;
  virtual double evaluate(bool trace, int depth);
  virtual void formula(const std::string &text);

  std::string name;
  std::string kind;
  std::string formulaText;      /* empty until formula() is called */
  gdShapeGuideFactory *factory; /* not owned; null: arguments are never bound */

 protected:
  void serializeHead(std::ostream &os, int depth) const;
};

class fmlaLiteral : public gdShapeGuide {
 public:
  fmlaLiteral(gdShapeGuideFactory *factory, const std::string &name, double value);
  fmlaLiteral(gdShapeGuideFactory *factory, double value); /* named "Literal" */
  fmlaLiteral(gdShapeGuideFactory *factory, const std::string &name);

  void serialize(std::ostream &os, int depth) const override;
  double evaluate(bool trace, int depth) override;
  /* text is a whole "val X" formula; X is kept as the text and gives the value. */
  void formula(const std::string &text) override;

  double value;
};

class fmla0 : public gdShapeGuide {
 public:
  using gdShapeGuide::gdShapeGuide;
  double evaluate(bool trace, int depth) override = 0;
};

class fmla1 : public gdShapeGuide {
 public:
  using gdShapeGuide::gdShapeGuide;
  void serialize(std::ostream &os, int depth) const override;
  double evaluate(bool trace, int depth) override = 0;
  void formula(const std::string &text) override;

  gdShapeGuide *x = nullptr;
};

class fmla2 : public gdShapeGuide {
 public:
  using gdShapeGuide::gdShapeGuide;
  void serialize(std::ostream &os, int depth) const override;
  double evaluate(bool trace, int depth) override = 0;
  void formula(const std::string &text) override;

  gdShapeGuide *x = nullptr;
  gdShapeGuide *y = nullptr;
};

class fmla3 : public gdShapeGuide {
 public:
  using gdShapeGuide::gdShapeGuide;
  void serialize(std::ostream &os, int depth) const override;
  double evaluate(bool trace, int depth) override = 0;
  void formula(const std::string &text) override;

  gdShapeGuide *x = nullptr;
  gdShapeGuide *y = nullptr;
  gdShapeGuide *z = nullptr;
};

#define QV_GD_OPERATOR(cls, base)                    \
  class cls : public base {                          \
   public:                                           \
    using base::base;                                \
    double evaluate(bool trace, int depth) override; \
  }
QV_GD_OPERATOR(fmlaAbs, fmla1);
QV_GD_OPERATOR(fmlaSquareRoot, fmla1);
QV_GD_OPERATOR(fmlaArcTan, fmla2);
QV_GD_OPERATOR(fmlaCosine, fmla2);
QV_GD_OPERATOR(fmlaSine, fmla2);
QV_GD_OPERATOR(fmlaTangent, fmla2);
QV_GD_OPERATOR(fmlaMaximum, fmla2);
QV_GD_OPERATOR(fmlaMinimum, fmla2);
QV_GD_OPERATOR(fmlaMultiplyDivide, fmla3);
QV_GD_OPERATOR(fmlaAddSubtract, fmla3);
QV_GD_OPERATOR(fmlaAddDivide, fmla3);
QV_GD_OPERATOR(fmlaIfElse, fmla3);
QV_GD_OPERATOR(fmlaCosineArcTan, fmla3);
QV_GD_OPERATOR(fmlaSineArcTan, fmla3);
QV_GD_OPERATOR(fmlaModulo, fmla3);
QV_GD_OPERATOR(fmlaPin, fmla3);
#undef QV_GD_OPERATOR

/* Owns every guide of one computation. Call Init once, then makeShapeGuide in
 * dependency order, then evaluate; guides die with the factory. */
class gdShapeGuideFactory {
 public:
  struct gdShapeGuideInitTAG {
    double t, b, l, r; /* box edges */
    double adj1, adj2, adj3, adj4, adj5, adj6, adj7, adj8;
  };
  /* Slots of the Init literals, in the order Init makes them. */
  enum { kInitT, kInitB, kInitL, kInitR, kInitAdj, kInitAdj1, kInitCount = kInitAdj1 + 8 };

  gdShapeGuideFactory();
  ~gdShapeGuideFactory();
  gdShapeGuideFactory(const gdShapeGuideFactory &) = delete;
  gdShapeGuideFactory &operator=(const gdShapeGuideFactory &) = delete;

  void Init(const gdShapeGuideInitTAG &tag);
  /* Null for a formula whose first token is no operator, "val" or built-in. */
  gdShapeGuide *makeShapeGuide(const char *name, const char *formula);
  /* Resolves an argument token: a number, the newest guide of that name, or a
   * built-in made on first use; null when nothing answers to it. */
  gdShapeGuide *fetchShapeGuide(const std::string &token);
  /* Lists a guide as the newest, the one its name answers to from now on. */
  gdShapeGuide *adopt(std::unique_ptr<gdShapeGuide> guide);
  void dumpShapes() const;
  void dumpShapesXML() const;

  std::list<std::unique_ptr<gdShapeGuide>> guides; /* newest first; listed by adopt */
  gdShapeGuide *initLiterals[kInitCount] = {};     /* t, b, l, r, adj, adj1 ... adj8 */

 private:
  /* Room for `more` names more in newest_ (which it may rebuild). */
  void roomForNames(size_t more);
  gdShapeGuide *newestNamed(const std::string &name) const;

  /* The newest guide of each name, by the name's hash in open addressing
   * (null: empty), at most half full: formulas name their arguments, and a
   * walk of the whole list for each would cost the square of its length. */
  std::vector<gdShapeGuide *> newest_;
  size_t named_ = 0;
};

std::ostream &operator<<(std::ostream &os, const gdShapeGuide &guide);

}  // namespace gd

#endif /* __cplusplus */

#endif
