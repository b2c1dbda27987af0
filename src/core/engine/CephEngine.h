// The analysis engine: the catalogues of landmarks, dependency sets, measurements, method
// landmarks, methods and norm rows, the connection to the measurement database of the current
// user data folder, the landmark handler dispatch and the computation of measurement rows.
#pragma once

#include "core/database/PatientDB.h"
#include "core/engine/CephCatalogue.h"
#include "core/engine/ICloudEngine.h"
#include "core/engine/IPointFileEngine.h"
#include "core/tracing/MethodResult.h"
#include "core/tracing/ZevraPoint.h"

#include <QString>

#include <cstddef>
#include <vector>

class AnchorPoint;
class CurvedObjectInfo;
struct digital_draw_setting;

class CCephEngine : public ICloudEngine, public IPointFileEngine {
public:
    // Opens the measurement database of the current user data folder (a failed open is reported
    // there and leaves storage operations to fail one by one) and builds the built-in state.
    CCephEngine();
    ~CCephEngine() override;
    CCephEngine(const CCephEngine&) = delete;
    CCephEngine& operator=(const CCephEngine&) = delete;

    // --- Life cycle and storage -------------------------------------------------------------
    // Built-in landmarks and measurements (the latter also stored as the sample "Default"), then
    // every stored norm row with its name cleared.
    int InitDefinitions();
    void ClearDefinitions();
    void BuildPointTable();
    void BuildMeasureTable();
    // m_samples from the database; LoadSamples blanks the names, ReloadSamples keeps them.
    // The database's count, or -1.
    int LoadSamples();
    int ReloadSamples();
    int ClearSampleNames();
    // Gives every norm row that has cells the name of the catalogue measurement of its index.
    void NameSampleRows();
    // Closes the measurement database and opens the one of the current user data folder, so that
    // no user's methods or norms are written into another user's file: the built-in "Default"
    // rows are stored there, the norm rows and the custom methods are read from there. 0, or -1
    // when the new file could not be opened.
    int ReopenMeasurementDb();

    // Stores the method with its landmarks in handler order (OrderByHandlerDependencies).
    int SaveMethod(const ceph_method_def* method);
    int SaveSampleRow(const sample_result_format* row);
    // All rows or, after a failure, none.
    int SaveSampleRows(const std::vector<sample_result_format>& rows);
    // Deletes the sample's rows from the database and, when that worked, from m_samples.
    void DeleteSample(const QString& name);

    // --- Analysis methods --------------------------------------------------------------------
    // The standard name of a method type; for any other type (the custom one too) the name
    // becomes empty, a message names the type and the result is false.
    bool GetMethodNameByType(CephMethodType type, QString& name) const;
    bool IsStandardMethodName(const QString& name) const;
    // The first method of that name; the pointers stay valid until m_methods changes.
    ceph_method_def* FindMethod(const QString& name);
    CephMethodType GetMethodType(const QString& name) const override; // kNoMethodType when unknown
    std::vector<ceph_method_point>* GetMethodPoints(const QString& name);
    std::vector<int>* GetMethodMeasures(const QString& name);
    // methPoint becomes the shared landmark list (every flag 0 for the cervical method); the count.
    int CopyMethodPointFlags(ceph_method_def* method) const;
    // Copies the shared landmark list, then asks in both modes for every landmark a measurement
    // of the method requires and for the members of its dependency set ("Steiner+Wits" skips
    // Menton and T Point among the members).
    void MarkRequiredPoints(ceph_method_def* method) const;
    // Keeps the methods of other types and appends the custom methods stored in the database,
    // as stored.
    void ReloadCustomMethods();
    // Appends the custom methods stored in the database, then marks every custom method against
    // the current landmark list and dependency sets, puts its landmarks in handler order and
    // stores it back. The database's count, or -1.
    int LoadCustomMethods();

    // --- The analysis service's definitions --------------------------------------------------
    // Completes the catalogues from the reply of the definitions request. The whole reply is
    // checked before anything changes: 0 when taken, -1 (catalogues untouched) when refused.
    int LoadServerDefinitions(Json::Value reply) override;

    // --- Catalogue lookups (linear, the first match wins) ------------------------------------
    int GetPointIndexByName(const QString& key) const; // kNoPointIndex when unknown
    QString GetPointNameByIndex(int index) const override;
    QString GetPointDisplayName(const QString& key) const;
    QString GetPointDescription(const QString& key) const;
    QString GetPointLabel(int index) const; // key + " - " + display name
    CZevraPoint GetPointLeftPos(const QString& key) const;
    CZevraPoint GetPointRightPos(const QString& key) const;
    bool GetMeasureName(int measureIndex, QString& name) const;
    bool GetMeasureIndexByName(const QString& name, int& measureIndex) const;
    // Append the used slots; false (nothing appended) when the measurement or set is unknown.
    bool GetMeasureRequiredPoints(int measureIndex, std::vector<int>& points) const;
    bool GetMeasurePoints(int measureIndex, std::vector<int>& points) const;
    bool GetDependencySet(int pointIndex, std::vector<int>& points) const;

    // --- Landmarks on a tracing and measurement rows -----------------------------------------
    // Runs the handler of the landmark with that key for the record's mode; 0 when there is no
    // current tracing, no such landmark or no handler.
    int DispatchPointHandler(digital_draw_setting* setting, CZevraPoint placed, const QString& key);
    // Positions of landmarks in a tracing; (0,0) after a message when the tracing or point is
    // missing.
    CZevraPoint GetPointByIndex(CurvedObjectInfo* tracing, int index);
    CZevraPoint GetPointByName(CurvedObjectInfo* tracing, const QString& key);
    AnchorPoint* FindPointEntry(CurvedObjectInfo* tracing, int index);
    // The landmark's entry, or null with no message: for a landmark that is only used when placed.
    AnchorPoint* FindPlacedPoint(CurvedObjectInfo* tracing, int index);
    // Runs the calculator of every row of every table and writes its value text and colour.
    void ComputeMeasurements(CurvedObjectInfo* tracing, ceph_method_result* result);
    // Value text "%3.1f" (empty for a value that is not finite) and the colour against
    // norm +- standard deviation.
    void FormatMeasureValue(sample_result_format* row) const;
    // The last norm row of that sample and MeasureIndex, else the one of "Default", else null.
    sample_result_format* FindSampleRow(const QString& sampleName, int measureIndex);

    // Deciphers a received service reply in place under the reply cipher (profile settings
    // "Engine/ReplyCipherKey" and "Engine/ReplyCipherIv", hex; built-in pair by default).
    void DecipherBuffer(unsigned char* buffer, size_t count) override;

    PointHandlerFn m_pfnPointHandler = nullptr; // the handler run last
    MeasureCalcFn m_pfnCalc = nullptr;          // the calculator run last
    std::vector<ceph_point_def> m_points;
    std::vector<ceph_dependency_set> m_dependencySets;
    std::vector<ceph_measure_def> m_measures;
    std::vector<ceph_method_point> m_methodPoints;
    std::vector<ceph_method_def> m_methods; // standard methods first, then the custom ones
    std::vector<sample_result_format> m_samples;
    CPatientDB m_db;

private:
    const ceph_point_def* FindPointDef(const QString& key) const;
    const ceph_measure_def* FindMeasureDef(int measureIndex) const;
    void StoreDefaultSample();
};
