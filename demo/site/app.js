// @ts-check
// App info: what the page can ask about the application, and a window call the grant refuses.
(() => {
  const name = () => tourCall('app', 'app.getName()', (api) => api.app.getName());
  const version = () => tourCall('app', 'app.getVersion()', (api) => api.app.getVersion());
  const nativeVersion = () =>
    tourCall('app', 'app.getNativeVersion()', (api) => api.app.getNativeVersion());
  const setTitle = () =>
    tourCall('app', "window.getCurrentWindow().setTitle('Renamed')", (api) =>
      api.window.getCurrentWindow().setTitle('Renamed'));

  onClick('app-ask', async () => {
    await name();
    await version();
    await nativeVersion();
  });
  onClick('app-title', setTitle);
  tourStep('app-name', name, true);
  tourStep('app-version', version, true);
  tourStep('app-set-title', setTitle, true);
})();
