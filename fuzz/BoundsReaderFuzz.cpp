// The bounds reader on any bytes, held against the same lines handed one by one to the line
// reader: the same records in the same order and the same step limit; every record names a
// state variable of the model, and its text can be made.

#include "FuzzInput.h"
#include "ModelInvariants.h"
#include "files/BoundsReader.h"

#include <cstring>
#include <sstream>

namespace {

bool SameRecord(const zorv::Restriction& a, const zorv::Restriction& b) {
    return a.VarIndex == b.VarIndex && a.HasLow == b.HasLow && a.HasHigh == b.HasHigh &&
           std::memcmp(&a.Low, &b.Low, sizeof a.Low) == 0 &&
           std::memcmp(&a.High, &b.High, sizeof a.High) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace zorv;
    const std::string_view text = fuzz::AsText(data, size);

    fuzz::SmallModelState read;
    auto& [model, state] = read;
    std::istringstream file{std::string(text)};
    const BoundsReadResult result = ReadBounds(state, file);
    fuzz::Require(!result.ReadFailed && result.Dropped == 0, "a short string reads whole");

    fuzz::SmallModelState plain;
    auto& [plainModel, plainState] = plain;
    std::vector<Restriction> records;
    for (const std::string& line : fuzz::PlainLines(text)) {
        if (line.empty())
            continue;
        if (const auto record = ReadBoundsLine(plainState, line))
            records.push_back(*record);
    }

    fuzz::Require(result.Kept == static_cast<int>(records.size()), "one record per bound line");
    fuzz::Require(model->RestrictionCount == result.Kept, "the records are the model's");
    for (std::size_t i = 0; i < records.size(); ++i)
        fuzz::Require(SameRecord(model->Restrictions[i + 1], records[i]), "same records");
    fuzz::Require(model->StepLimitSet == plainModel->StepLimitSet &&
                      model->StepLimit == plainModel->StepLimit,
                  "same step limit");
    fuzz::CheckRestrictions(*model);
    for (int16_t i = 1; i <= model->RestrictionCount; ++i)
        fuzz::Require(!model->RestrictionText(i).empty(), "a restriction has a text");
    const int16_t reached = model->ExitConditionIndex();
    fuzz::Require(reached >= -1 && reached <= model->RestrictionCount, "exit condition in range");
    return 0;
}
