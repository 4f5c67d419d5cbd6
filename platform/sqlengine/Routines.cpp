/*
 * Registers C++ routines per database and runs their calls. RoutineSet keeps its routines in a
 * list with an upper-cased name-to-index hash; re-adding a name overwrites the entry at its index,
 * and read-only declarations made before or after registration are merged into each procedure.
 * RoutineCatalog maps upper-cased database names to RoutineSets behind a mutex. RoutineCall
 * carries one call's arguments and collects its result sets, streaming the first select of a batch
 * straight into the caller's sink through ForwardingSink when that sink accepts it.
 */
#include "platform/sqlengine/Routines.h"

#include "platform/sqlengine/SqlConnection.h"

namespace {

// Hands the rows on to the caller's sink and notes whether it took them.
class ForwardingSink : public RowSink {
public:
    explicit ForwardingSink(RowSink &target) : target_(target) { }

    bool takesUndeclaredColumns() const override { return target_.takesUndeclaredColumns(); }
    void begin(const QList<ResultColumn> &columns) override
    {
        // Set before forwarding, so a sink whose begin throws still counts as taken and the
        // failure is treated as a broken stream.
        taken_ = true;
        target_.begin(columns);
    }
    void row(const SqlRow &row) override { target_.row(row); }
    bool taken() const { return taken_; }

private:
    RowSink &target_;
    bool taken_ = false;
};

}   // namespace

RoutineCall::RoutineCall(SqlConnection &connection, const QList<RoutineParameter> &parameters, QVariantList arguments,
                         RowSink **firstResult)
    : connection_(connection), parameters_(parameters), arguments_(std::move(arguments)), firstResult_(firstResult)
{
}

void RoutineCall::addSelect(const QString &tsql, const SqlParameters &parameters)
{
    // Only the call's first result set is offered, and only while the caller's sink is still
    // waiting; once a stream has used it, *firstResult_ is null and later selects are materialised
    // by query().
    RowSink *const offered = firstResult_ && resultSets_.isEmpty() ? *firstResult_ : nullptr;
    if (!offered) {
        addResultSet(connection_.query(tsql, parameters));
        return;
    }
    ForwardingSink sink(*offered);
    BatchResult result;
    try {
        result = connection_.execute(tsql, parameters, &sink);
    } catch (const SqlError &error) {
        // The caller's sink already began with this select's columns: it is given up so nothing
        // else goes into it, and the error is recorded so the call fails even if the body catches
        // the rethrown error.
        if (sink.taken()) {
            *firstResult_ = nullptr;
            brokenStream_ = error.text();
        }
        throw;
    }
    // The rows went to the caller's sink, so no result set is appended here.
    if (sink.taken()) {
        *firstResult_ = nullptr;
        return;
    }
    // The sink declined (begin never ran): the batch's first result set, or an empty one when the
    // batch produced none, is added so the result set count stays the same as with query().
    addResultSet(result.resultSets.isEmpty() ? ResultSet() : result.resultSets.takeFirst());
}

QVariant RoutineCall::arg(const QString &name) const
{
    // "TRADENO" becomes "@TRADENO"; the first declared name matching in any case selects position
    // i, and a missing argument at that position gives a null QVariant.
    const QString wanted = name.startsWith(QLatin1Char('@')) ? name : QLatin1Char('@') + name;
    for (int i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return arguments_.value(i);
    return {};
}

QVariant RoutineCall::arg(int index) const
{
    // An index outside the arguments gives a null QVariant.
    return arguments_.value(index);
}

void RoutineCall::refuse(const QString &message) const
{
    throw SqlError(QLatin1String(kProcedureErrorPrefix) + message, ErrorKind::ProcedureRefusal);
}

QString Routine::catalogueType() const
{
    switch (kind) {
    case Procedure:
        return QStringLiteral("P");
    case ScalarFunction:
        return QStringLiteral("FN");
    case TableFunction:
        return QStringLiteral("TF");
    }
    // Reached only for a kind value outside the enum; yields an empty type.
    return {};
}

void RoutineSet::add(Routine routine)
{
    // A name registered again replaces its routine (a test's stand-in).
    const QString key = routine.name.toUpper();
    // A procedure whose name was declared read-only before registration is marked now; a flag set
    // by markReadOnly on a replaced entry is not carried over unless the routine or a declaration
    // sets it.
    routine.readOnly = routine.readOnly || (routine.kind == Routine::Procedure && declaredReads_.contains(key));
    if (const auto found = byUpperName_.constFind(key); found != byUpperName_.constEnd()) {
        routines_[found.value()] = std::move(routine);
        return;
    }
    // The index is the list size before appending, so each hash value is the routine's list
    // position; nothing is ever removed, so these stay valid.
    byUpperName_.insert(key, routines_.size());
    routines_.append(std::move(routine));
}

void RoutineSet::addProcedure(const QString &name, QList<RoutineParameter> parameters, ProcedureBody body)
{
    Routine r;
    r.kind = Routine::Procedure;
    r.name = name;
    r.parameters = std::move(parameters);
    r.procedure = std::move(body);
    add(std::move(r));
}

void RoutineSet::addScalarFunction(const QString &name, QList<RoutineParameter> parameters, ScalarFunctionBody body)
{
    Routine r;
    r.kind = Routine::ScalarFunction;
    r.name = name;
    r.parameters = std::move(parameters);
    r.scalar = std::move(body);
    add(std::move(r));
}

void RoutineSet::addTableFunction(const QString &name, QList<RoutineParameter> parameters, QList<ResultColumn> columns,
                                  TableFunctionBody body)
{
    Routine r;
    r.kind = Routine::TableFunction;
    r.name = name;
    r.parameters = std::move(parameters);
    r.columns = std::move(columns);
    r.table = std::move(body);
    add(std::move(r));
}

void RoutineSet::addInlineTableFunction(const QString &name, QList<RoutineParameter> parameters,
                                        QList<ResultColumn> columns, QString select)
{
    // Registered with an empty body, then found again by its upper-cased name, which works whether
    // add appended a new entry or overwrote an old one.
    addTableFunction(name, std::move(parameters), std::move(columns), {});
    routines_[byUpperName_.value(name.toUpper())].inlineSelect = std::move(select);
}

void RoutineSet::markReadOnly(const QString &name)
{
    const auto it = byUpperName_.constFind(name.toUpper());
    // Unlike declareReadOnly, an unknown name or a function is an error here.
    if (it == byUpperName_.constEnd() || routines_[*it].kind != Routine::Procedure)
        throw SqlError(QStringLiteral("No procedure %1 to mark as read-only.").arg(name));
    routines_[*it].readOnly = true;
}

void RoutineSet::declareReadOnly(const QString &name)
{
    declaredReads_.insert(name.toUpper());
    // The name stays recorded even if it now belongs to a function, so a procedure registered
    // later under it is still read-only.
    if (const auto it = byUpperName_.constFind(name.toUpper());
        it != byUpperName_.constEnd() && routines_[*it].kind == Routine::Procedure)
        routines_[*it].readOnly = true;
}

const Routine *RoutineSet::find(const QString &name) const
{
    const auto it = byUpperName_.constFind(name.toUpper());
    return it == byUpperName_.constEnd() ? nullptr : &routines_[*it];
}

RoutineCatalog &RoutineCatalog::global()
{
    // A function-local static is constructed once, even when first called from several threads.
    static RoutineCatalog catalog;
    return catalog;
}

RoutineSet &RoutineCatalog::database(const QString &name)
{
    std::lock_guard lock(mutex_);
    // operator[] inserts an empty slot for a new name, filled once; the set lives in its own
    // allocation, so the returned reference survives later insertions into the map.
    auto &slot = sets_[name.toUpper()];
    if (!slot)
        slot = std::make_unique<RoutineSet>();
    return *slot;
}

const RoutineSet *RoutineCatalog::find(const QString &name) const
{
    std::lock_guard lock(mutex_);
    const auto it = sets_.find(name.toUpper());
    // Unlike database(), looking up never creates a set.
    return it == sets_.end() ? nullptr : it->second.get();
}
