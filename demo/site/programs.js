// @ts-check
// Running programs: the grant names no program, so every attempt is refused with its reason.
(() => {
  const execute = () =>
    tourCall('programs', "shell.Command.create('ls', ['-l']).execute()", (api) =>
      api.shell.Command.create('ls', ['-l']).execute());
  const spawn = () =>
    tourCall('programs', "shell.Command.create('sh', ['-c', 'echo hi']).spawn()", async (api) =>
      (await api.shell.Command.create('sh', ['-c', 'echo hi']).spawn()).pid);
  onClick('run-execute', execute);
  onClick('run-spawn', spawn);
  tourStep('programs', execute, true);
})();
