// @ts-check
// Exit and relaunch: the page ends the application, or starts it anew.
(() => {
  onClick('process-exit', () => tourCall('process', 'process.exit(0)', (api) => api.process.exit(0)));
  onClick('process-relaunch', () =>
    tourCall('process', 'process.relaunch()', (api) => api.process.relaunch()));
})();
