#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

class CKytGroup;

// One row of Persons. Read directly by the data layer, the screens, tests and evaluations.
class CKytPerson
{
public:
    explicit CKytPerson(CKytGroup *group);
    explicit CKytPerson(std::nullptr_t) {}
    CKytPerson(const CKytPerson &other) = default;
    // A null pointer gives a person with empty texts, no group and 0 dates.
    explicit CKytPerson(const CKytPerson *other);
    CKytPerson &operator=(const CKytPerson &other) = default;
    ~CKytPerson();

    bool SetGroup(CKytGroup *group) { Group = group; return true; }
    bool SetID(int32_t id) { ID = id; return true; }
    bool SetLastName(const QString &v) { LastName = v; return true; }
    bool SetFirstName(const QString &v) { FirstName = v; return true; }
    bool SetStreetAddress(const QString &v) { StreetAddress = v; return true; }
    bool SetPostCode(const QString &v) { PostCode = v; return true; }
    bool SetTown(const QString &v) { Town = v; return true; }
    bool SetCountry(const QString &v) { Country = v; return true; }
    bool SetPhone(const QString &v) { Phone = v; return true; }
    bool SetEMail(const QString &v) { EMail = v; return true; }
    bool SetSex(const QString &v) { Sex = v; return true; }
    bool SetDateOfBirth(double v) { DateOfBirth = v; return true; }
    bool SetHeight(int32_t cm) { Height = cm; return true; }
    bool SetWeight(int32_t grams) { Weight = grams; return true; }
    bool SetAdditionalInfo(const QString &v);
    bool SetCreated(double v) { Created = v; return true; }

    // Male only for the exact text "M".
    bool IsMale() const { return Sex == QLatin1String("M"); }
    // The body weight that tests and results get: whole kilograms.
    int32_t WeightKg() const { return Weight / 1000; }

    CKytGroup *Group = nullptr; // not owned
    int32_t ID = 0;
    QString LastName;
    QString FirstName;
    QString StreetAddress;
    QString PostCode;
    QString Town;
    QString Country;
    QString Phone;
    QString EMail;
    QString Sex;
    double DateOfBirth = 0.0;
    int32_t Height = 0;  // cm
    int32_t Weight = 0;  // grams
    std::string AdditionalInfo; // 8-bit text, UTF-8 in memory
    double Created = 0.0;
    QString OldId;
};
