#pragma once

// An organiser engine over file operations that can fail, with a source folder and an existing
// destination in a temporary folder of the test: the set-up of the execution and undo tests.

#include "faulty_file_ops.h"
#include "organizer/organization_engine.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvanta::test {

// The folders and the failing file operations alone, for tests that build their own engine.
class EngineFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = m_dir.path() + "/src";
        destination = m_dir.path() + "/dest";
        QDir().mkpath(destination);
        ops->trashFolder = m_dir.path() + "/trash";
    }

    OrganizationEngine::Environment environment() const
    {
        OrganizationEngine::Environment environment;
        environment.fileOps = ops;
        return environment;
    }

    QTemporaryDir m_dir;
    QString source;
    QString destination;
    std::shared_ptr<FaultyFileOps> ops = std::make_shared<FaultyFileOps>();
};

class EngineFixture : public EngineFolders {
protected:
    void SetUp() override
    {
        EngineFolders::SetUp();
        engine.emplace(environment());
    }

    std::optional<OrganizationEngine> engine;
};

} // namespace orvanta::test
