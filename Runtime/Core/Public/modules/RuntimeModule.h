// IRuntimeModule: the interface of every module object the module registry makes.
#pragma once

// Every operation has an empty default, so a module overrides only what it needs.
class IRuntimeModule {
 public:
  virtual ~IRuntimeModule() = default;

  // Called once, right after the registry made the object.
  virtual void StartUp() {}
  // For a host that reloads modules while it runs; this runtime never calls them.
  virtual void AfterReload() {}
  virtual void BeforeReload() {}
  // Called before an unload destroys the object; never at process exit.
  virtual void ShutDown() {}

  // Whether the module may be unloaded and loaded again while the process runs.
  virtual bool SupportsReloading() const { return true; }
  // Whether an orderly shutdown of the whole runtime may unload it.
  virtual bool SupportsAutomaticShutDown() const { return true; }
  // Whether the module belongs to a product rather than to the runtime.
  virtual bool IsProductModule() const { return false; }
};
