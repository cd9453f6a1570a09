/*
 * Pins down CKytPerson's defaults and copies, and how CKytGroup stores persons. A group has one
 * cursor that FirstPerson and NextPerson share, so every walk over it, nested ones included, moves
 * the same position. The tests fix how that cursor behaves on empty groups and after copies,
 * assignment and moves. They also check that pointers returned by AddPerson stay valid as the
 * group grows or moves.
 */
#include "core/CKytGroup.h"
#include "core/CKytPerson.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CKytPerson MakePerson(CKytGroup *group, int id, const QString &lastName)
{
    CKytPerson p(group);
    p.SetID(id);
    p.SetLastName(lastName);
    return p;
}

std::vector<int> WalkIds(CKytGroup &g)
{
    std::vector<int> ids;
    // NextPerson returns null past the last person, which ends the loop and leaves the group's
    // cursor at the end.
    for (CKytPerson *p = g.FirstPerson(); p; p = g.NextPerson())
        ids.push_back(p->ID);
    return ids;
}

} // namespace

TEST(CKytPerson, DefaultsAndNullCopy)
{
    CKytGroup group;
    CKytPerson p(&group);
    EXPECT_EQ(p.Group, &group);
    EXPECT_TRUE(p.LastName.isEmpty());
    EXPECT_TRUE(p.AdditionalInfo.empty());
    EXPECT_TRUE(p.OldId.isEmpty());
    EXPECT_EQ(p.ID, 0);
    EXPECT_EQ(p.Height, 0);
    EXPECT_EQ(p.Weight, 0);
    EXPECT_EQ(p.DateOfBirth, 0.0);
    EXPECT_EQ(p.Created, 0.0);

    // Built from a null pointer, every field takes its default, the group pointer included.
    const CKytPerson fromNull(static_cast<const CKytPerson *>(nullptr));
    EXPECT_EQ(fromNull.Group, nullptr);
    EXPECT_TRUE(fromNull.FirstName.isEmpty());
    EXPECT_EQ(fromNull.DateOfBirth, 0.0);
}

TEST(CKytPerson, CopyKeepsEveryFieldAndTheGroup)
{
    CKytGroup group;
    CKytPerson p(&group);
    p.SetID(7);
    p.SetFirstName(QStringLiteral("Åsa"));
    p.SetAdditionalInfo(QStringLiteral("25°C"));
    p.OldId = QStringLiteral("A-17");
    const CKytPerson viaPointer(&p);
    const CKytPerson viaRef(p);
    for (const CKytPerson *c : {&viaPointer, &viaRef}) {
        EXPECT_EQ(c->Group, &group);
        EXPECT_EQ(c->ID, 7);
        EXPECT_EQ(c->FirstName, QStringLiteral("Åsa"));
        // AdditionalInfo holds bytes: the degree sign set through a QString is stored as its UTF-8
        // pair.
        EXPECT_EQ(c->AdditionalInfo, "25\xC2\xB0" "C");
        EXPECT_EQ(c->OldId, QStringLiteral("A-17"));
    }
}

TEST(CKytPerson, SexAndWeightHandOver)
{
    struct Case { const char *sex; bool male; };
    // Only the exact string "M" counts as male; lower case, the full word, "F" and empty do not.
    for (const Case c : {Case{"M", true}, Case{"m", false}, Case{"Male", false}, Case{"F", false}, Case{"", false}}) {
        CKytPerson p(nullptr);
        p.SetSex(QString::fromLatin1(c.sex));
        EXPECT_EQ(p.IsMale(), c.male) << c.sex;
    }
    CKytPerson p(nullptr);
    p.SetWeight(75999);
    // Weight is divided by 1000 and truncated: 75999 gives 75, not 76.
    EXPECT_EQ(p.WeightKg(), 75);
}

TEST(CKytGroup, CursorOnEmptyAndSingleGroups)
{
    CKytGroup empty;
    EXPECT_EQ(empty.NextPerson(), nullptr);
    EXPECT_EQ(empty.FirstPerson(), nullptr);
    EXPECT_EQ(empty.NextPerson(), nullptr);

    CKytGroup one;
    CKytPerson *added = one.AddPerson(MakePerson(&one, 1, QStringLiteral("A")));
    // A group starts with its cursor past the end, so NextPerson gives null until FirstPerson is
    // called.
    EXPECT_EQ(one.NextPerson(), nullptr) << "a fresh group's cursor is at the end";
    EXPECT_EQ(one.FirstPerson(), added);
    EXPECT_EQ(one.NextPerson(), nullptr);
    EXPECT_EQ(one.NextPerson(), nullptr);
}

TEST(CKytGroup, WalkInOrderAndInnerWalkExhaustsOuter)
{
    CKytGroup g;
    for (int id = 1; id <= 3; ++id)
        g.AddPerson(MakePerson(&g, id, QString::number(id)));
    EXPECT_EQ(WalkIds(g), (std::vector<int>{1, 2, 3}));

    ASSERT_NE(g.FirstPerson(), nullptr);
    // The inner walk runs the shared cursor to the end, so the outer walk's next step finds
    // nothing.
    WalkIds(g); // an inner walk over the same group
    EXPECT_EQ(g.NextPerson(), nullptr);
}

TEST(CKytGroup, CopyIsIndependentAndItsCursorPointsIntoItself)
{
    CKytGroup source;
    source.SetName(QStringLiteral("Team"));
    for (int id = 1; id <= 3; ++id)
        source.AddPerson(MakePerson(&source, id, QString::number(id)));

    // The copy is made in the middle of a walk over the source.
    CKytPerson *first = source.FirstPerson();
    // Copied while the source's cursor is on person 1.
    CKytGroup copy(source);
    EXPECT_EQ(copy.NextPerson(), nullptr) << "the copy's cursor starts at its own end";
    EXPECT_EQ(source.NextPerson()->ID, 2) << "the source's walk goes on undisturbed";

    EXPECT_EQ(copy.Name, QStringLiteral("Team"));
    ASSERT_EQ(WalkIds(copy), (std::vector<int>{1, 2, 3}));
    CKytPerson *copyFirst = copy.FirstPerson();
    EXPECT_NE(copyFirst, first);
    // Copied persons are separate objects, but their Group still points at the source rather than
    // at the copy.
    EXPECT_EQ(copyFirst->Group, &source) << "copies keep their group pointer as it was";
    copyFirst->SetLastName(QStringLiteral("changed"));
    EXPECT_EQ(first->LastName, QStringLiteral("1"));

    CKytGroup assigned;
    assigned.AddPerson(MakePerson(&assigned, 9, QStringLiteral("9")));
    assigned.FirstPerson();
    // Assignment replaces person 9 and puts the cursor at the end, as for a fresh copy.
    assigned = source;
    EXPECT_EQ(assigned.NextPerson(), nullptr);
    EXPECT_EQ(WalkIds(assigned), (std::vector<int>{1, 2, 3}));
}

TEST(CKytGroup, PointersStayValidWhenPersonsAreAddedOrTheGroupMoves)
{
    CKytGroup g;
    CKytPerson *kept = g.AddPerson(MakePerson(&g, 1, QStringLiteral("first")));
    // A thousand further adds would expose storage that moves its elements as it grows.
    for (int id = 2; id <= 1001; ++id)
        g.AddPerson(MakePerson(&g, id, QString::number(id)));
    EXPECT_EQ(kept->ID, 1);
    EXPECT_EQ(kept->LastName, QStringLiteral("first"));

    g.FirstPerson();
    g.NextPerson(); // cursor on the third person
    CKytGroup moved(std::move(g));
    // The move hands over the stored persons themselves, so the old pointer is still the first.
    EXPECT_EQ(moved.FirstPerson(), kept);
    EXPECT_EQ(moved.NextPerson()->ID, 2);

    CKytGroup movedAtEnd;
    movedAtEnd = std::move(moved);
    // The source's cursor stood after person 2, and the second move carries it over.
    EXPECT_EQ(movedAtEnd.NextPerson()->ID, 3) << "the cursor moves along with the persons";
    EXPECT_EQ(moved.NextPerson(), nullptr);
}
